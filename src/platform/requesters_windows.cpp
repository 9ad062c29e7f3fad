// The Windows requesters: the common file dialogs, the folder picker and
// message boxes, each owned by the editor's window when it is open.
#ifdef _WIN32
#include <SDL.h>
#include <SDL_syswm.h>

#include <vector>

#include "platform/files.h"
#include "platform/platform_internal.h"
#include "platform/requesters.h"
#include "platform/windows_api.h"

namespace {
const char* const kBoxTitle = "Krantel";

HWND OwnerWindow() {
  SDL_Window* window = platform_internal::Window();
  if (!window) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) ? info.info.win.window : nullptr;
}

// Releases a COM interface when it goes out of scope.
template <class T>
class TComPtr {
 public:
  TComPtr() = default;
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  ~TComPtr() {
    if (fPtr) fPtr->Release();
  }
  T* operator->() const { return fPtr; }
  T* Get() const { return fPtr; }
  T** Out() { return &fPtr; }

 private:
  T* fPtr = nullptr;
};

std::wstring Wide(const std::string& text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// The folder in the program's 8-bit text; "" when a character of it has no
// code there, because such a path would name some other folder.
std::string Narrow(const wchar_t* text) {
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &lossy);
  if (n <= 1 || lossy) return "";
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, narrow.data(), n, nullptr, &lossy);
  narrow.resize(static_cast<size_t>(n - 1));
  return lossy ? "" : narrow;
}

// COM for the dialog's thread, undone when the dialog is done.
class TComScope {
 public:
  TComScope() : fInitialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;
  ~TComScope() {
    if (fInitialised) CoUninitialize();
  }

 private:
  bool fInitialised;
};
}  // namespace

namespace platform_internal {
std::string WindowsFileRequester(const std::string& title, const std::string& filter, bool save,
                                 const std::string& initialPath) {
  const std::string spec = WindowsFilterSpec(filter);
  const std::string defaultExt = WindowsDefaultExtension(filter);
  std::string initialDir;
  std::vector<char> file(32768, '\0');
  if (!initialPath.empty()) {
    std::string path = NativePath(initialPath);
    if (FileType(path) == TFileType::Folder) {
      initialDir = path;
    } else if (path.size() < file.size()) {
      path.copy(file.data(), path.size());  // opens in its folder with the name filled in
    }
  }
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = OwnerWindow();
  dialog.lpstrFilter = spec.empty() ? nullptr : spec.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = save && !defaultExt.empty() ? defaultExt.c_str() : nullptr;
  // The working folder holds the log and the settings: the dialog must not move it.
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                 (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  BOOL chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
  return chosen ? std::string(file.data()) : "";
}

std::string WindowsFolderRequester(const std::string& title, const std::string& initialPath) {
  TComScope com;
  TComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(dialog.Out()))))
    return "";
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | FOS_PATHMUSTEXIST);
  dialog->SetTitle(Wide(title).c_str());
  std::string start = NativePath(initialPath);
  if (start.size() > 3 && start.back() == '\\') start.pop_back();  // "C:\" stays a root
  if (!start.empty() && FileType(start) == TFileType::Folder) {
    TComPtr<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(Wide(start).c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(folder.Out()))))
      dialog->SetFolder(folder.Get());
  }
  if (FAILED(dialog->Show(OwnerWindow()))) return "";  // cancelled
  TComPtr<IShellItem> item;
  if (FAILED(dialog->GetResult(item.Out()))) return "";
  PWSTR path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return "";
  std::string result = Narrow(path);
  CoTaskMemFree(path);
  return result;
}

bool WindowsConfirm(const std::string& text, bool serious) {
  UINT style = MB_YESNO | MB_SETFOREGROUND | (serious ? MB_ICONWARNING : MB_ICONQUESTION);
  return MessageBoxA(OwnerWindow(), text.c_str(), kBoxTitle, style) == IDYES;
}

void WindowsNotify(const std::string& text, bool serious) {
  UINT style = MB_OK | MB_SETFOREGROUND | (serious ? MB_ICONERROR : MB_ICONINFORMATION);
  MessageBoxA(OwnerWindow(), text.c_str(), kBoxTitle, style);
}
}  // namespace platform_internal
#endif
