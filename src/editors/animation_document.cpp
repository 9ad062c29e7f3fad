#include "editors/animation_document.h"

#include <utility>

#include "base/log.h"
#include "base/text_util.h"
#include "pictures/palette_mapping.h"
#include "pictures/picture_file.h"
#include "platform/files.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"

namespace {
// The size demanded of a picture that starts a new animation. Frames added later are compared with
// the animation's own size instead, since a loaded file brings its own.
constexpr int kFrameWidth = 320, kFrameHeight = 200;
const char* const kAnimFilter = "Duke Nukem II Animation Files:F*;All files:*";

// Null as long as no animation was made or loaded.
TAnimFile* Current() { return AnimationEditorState().animation.get(); }

void Touch() { AnimationEditorState().modified = true; }

// Makes the animation current with a name per frame; the drawable images
// follow when the frames are first drawn.
void SetAnimation(TAnimFilePtr anim, std::string fileName, std::vector<std::string> names, bool modified) {
  auto& s = AnimationEditorState();
  s.animation = std::move(anim);
  s.fileName = std::move(fileName);
  s.modified = modified;
  s.frameNames = std::move(names);
  // Sized from s.frameNames because names was moved from in the line above. The caller must
  // therefore pass exactly one name per frame.
  s.frameImages.assign(s.frameNames.size(), nullptr);
}
}  // namespace

// The state is created on the first call and lives until the program ends, so leaving the editor
// and coming back finds the same animation.
TAnimationEditorState& AnimationEditorState() {
  static TAnimationEditorState state;
  return state;
}

int AnimationFrameCount() {
  const TAnimFile* anim = Current();
  return anim ? anim->FrameCount : 0;
}

void ResetAnimationEditor() { AnimationEditorState() = TAnimationEditorState(); }

// For example, LONGPICTURENAME.PNG becomes LONGPICTUREN.
std::string ImportedFrameName(const std::string& path) { return Trim(StripDir(path).substr(0, 12)); }

std::string FrameSizeError(int width, int height) {
  return "ERROR: Image is sized " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels!\n\nImages must be sized 320x200 pixels.";
}

bool AskSaveAnimation() {
  const auto& s = AnimationEditorState();
  // Without an animation or without changes there is nothing to lose, so no question is asked.
  if (!s.animation || !s.modified) return true;
  int answer = YesNoAbortBox("Animation has been changed.\n\nSave changes before proceeding?", true);
  // A new animation has an empty file name, which makes SaveAnimation ask for one; cancelling that
  // box counts as not saved and stops the caller.
  if (answer == 1) return SaveAnimation(s.fileName);
  // 0 is the answer No, which drops the changes; any other answer left here means stay.
  return answer == 0;
}

bool NewAnimationFromImage() {
  const std::string path = AskFile("Import Image", "Supported Image Files:BMP,PNG,GIF;All files:*", false, "");
  if (path.empty()) return false;
  MessageStrip("Loading Image...");
  const TPicture read = ReadPictureFile(path, -1, kAnimMaxImportedFrames);
  if (!read.Read()) {
    const bool notPicture = read.problem == kNotAPictureFile || read.problem == kCannotOpenPicture;
    OkBox(notPicture ? std::string("ERROR: Image could not be loaded as indexed image.")
                     : PictureProblemMessage(path, read),
          true);
    return false;
  }
  // A true-colour picture brings its own palette: its colours, or its 256
  // most frequent ones.
  const TMappedPicture indexed = IndexPicture(read, 256);
  const TIndexedImagePtr picture = indexed.image;
  if (picture->fWidth != kFrameWidth || picture->fHeight != kFrameHeight) {
    OkBox(FrameSizeError(picture->fWidth, picture->fHeight), true);
    return false;
  }
  if (picture->fNextFrame) MessageStrip("Importing Frames...");
  // The same conversion as the batch command's, so a GIF's delay becomes the speed.
  TAnimFilePtr anim = AnimFromImageChain(*picture, kAnimMaxImportedFrames);
  const std::string first = ImportedFrameName(path);
  std::vector<std::string> names = {first};
  for (int i = 1; i < anim->FrameCount; ++i) names.push_back(first + ":" + DecDigits(i, 3));
  SetAnimation(anim, "", std::move(names), true);
  if (indexed.inexact > 0) OkBox(InexactPixelsMessage(indexed.inexact, "colour of the new palette"), false);
  return true;
}

bool LoadAnimation(const std::string& requested) {
  std::string path = requested;
  if (path.empty()) path = AskFile("Open Animation file", kAnimFilter, false, "");
  if (path.empty()) return false;
  // Tested before loading so that a file of another kind gets its own message instead of a read
  // error.
  if (!IsAnimFile(path)) {
    OkBox(StripDir(path) + " is not a valid Duke Nukem II Animation file!", true);
    return false;
  }
  MessageStrip("Loading Animation...");
  LogLine("Loading Animation from " + path);
  TAnimFilePtr anim = LoadAnimFile(path);
  LogBlankLine();
  if (!anim) {
    OkBox("An error occured while reading " + StripDir(path), true);
    return false;
  }
  // The ring frame is made anew when saving. A file announcing no frames
  // still holds its first picture: it is kept as the one frame.
  if (anim->FrameCount == 0) anim->FrameCount = 1;
  // Drops the ring frame stored behind the real ones: with a FrameCount of 10, an eleventh picture
  // is cut off. The frame operations index up to FrameCount and rely on Frames having that length.
  anim->Frames.resize(anim->FrameCount);
  std::vector<std::string> names;
  const std::string file = StripDir(path);
  for (int i = 0; i < anim->FrameCount; ++i) names.push_back(file + ":" + DecDigits(i, 3));
  SetAnimation(anim, path, std::move(names), false);
  return true;
}

bool SaveAnimation(const std::string& requested) {
  auto& s = AnimationEditorState();
  if (!s.animation) return false;
  std::string path = requested;
  if (path.empty()) path = AskFile("Save Animation as...", kAnimFilter, true, "");
  if (path.empty()) return false;
  MessageStrip("Saving Animation...");
  LogLine("Saving Animation to " + path);
  LogBlankLine();
  if (s.animation->SaveAnimFile(path)) {
    OkBox("An error occured while writing " + StripDir(path) + "\n\nAnimation was NOT saved!", true);
    return false;
  }
  s.fileName = path;
  s.modified = false;
  ShowStatusNote("Saved " + StripDir(path));
  return true;
}

int MoveFrameUp(int index) {
  // Without an animation the count is 0 and every index returns here, so the pointer below is not
  // null. The same guard opens the other frame operations.
  if (index < 1 || index >= AnimationFrameCount()) return index;
  auto& s = AnimationEditorState();
  const auto i = static_cast<size_t>(index);
  std::swap(s.animation->Frames[i - 1], s.animation->Frames[i]);
  std::swap(s.frameImages[i - 1], s.frameImages[i]);
  std::swap(s.frameNames[i - 1], s.frameNames[i]);
  Touch();
  // The new index lets the caller keep its selection on the moved frame: 3 becomes 2.
  return index - 1;
}

int MoveFrameDown(int index) {
  // The last frame has nowhere to go: of 5 frames, index 4 comes back unchanged.
  if (index < 0 || index >= AnimationFrameCount() - 1) return index;
  auto& s = AnimationEditorState();
  const auto i = static_cast<size_t>(index);
  std::swap(s.animation->Frames[i], s.animation->Frames[i + 1]);
  std::swap(s.frameImages[i], s.frameImages[i + 1]);
  std::swap(s.frameNames[i], s.frameNames[i + 1]);
  Touch();
  return index + 1;
}

void DeleteFrame(int index) {
  // One frame always remains, so a loaded animation does not become empty here.
  if (index < 0 || index >= AnimationFrameCount() || AnimationFrameCount() <= 1) return;
  auto& s = AnimationEditorState();
  const auto at = static_cast<std::ptrdiff_t>(index);
  s.animation->Frames.erase(s.animation->Frames.begin() + at);
  s.frameImages.erase(s.frameImages.begin() + at);
  s.frameNames.erase(s.frameNames.begin() + at);
  // FrameCount is stored apart from the array and has to follow it by hand.
  --s.animation->FrameCount;
  Touch();
}

// The index must name an existing frame, so the new one lands before it and not behind the last;
// MoveFrameDown can then carry it to the end.
void InsertFrame(int index, const TIndexedImagePtr& image, const std::string& name) {
  // The frame count is 16 bits in the file.
  if (!image || index < 0 || index >= AnimationFrameCount() || AnimationFrameCount() >= 0xFFFF) return;
  auto& s = AnimationEditorState();
  TAnimFile& anim = *s.animation;
  // The pixels are taken over without scaling, so a picture of another size is refused and nothing
  // changes.
  if (image->fWidth != anim.Width || image->fHeight != anim.Height) return;
  // Full arrays grow by 100 frames at a time.
  if (anim.Frames.size() == anim.Frames.capacity()) {
    const size_t capacity = anim.Frames.size() + 100;
    anim.Frames.reserve(capacity);
    s.frameImages.reserve(capacity);
    s.frameNames.reserve(capacity);
  }
  // Positions are taken from begin() after the reserve calls, because growing a vector makes its
  // earlier iterators invalid.
  const auto at = static_cast<std::ptrdiff_t>(index);
  anim.Frames.insert(anim.Frames.begin() + at, image->fPixels);
  // A null image keeps the arrays parallel; AnimationFrameDrawable makes the real one.
  s.frameImages.insert(s.frameImages.begin() + at, nullptr);
  s.frameNames.insert(s.frameNames.begin() + at, name);
  ++anim.FrameCount;
  Touch();
}

void ReplaceFrame(int index, const TIndexedImagePtr& image, const std::string& name) {
  if (!image || index < 0 || index >= AnimationFrameCount()) return;
  auto& s = AnimationEditorState();
  // As with inserting, another size leaves the frame, its name and the modified flag alone.
  if (image->fWidth != s.animation->Width || image->fHeight != s.animation->Height) return;
  const auto i = static_cast<size_t>(index);
  s.animation->Frames[i] = image->fPixels;
  s.frameImages[i] = nullptr;  // made again from the new pixels when next drawn
  s.frameNames[i] = name;
  Touch();
}

// Converted at each call and not kept here, unlike the drawable image below.
TIndexedImagePtr AnimationFrameImage(int index) {
  const TAnimFile* anim = Current();
  return anim ? AnimFrameToImage(*anim, index) : nullptr;
}

TImagePtr AnimationFrameDrawable(int index) {
  if (index < 0 || index >= AnimationFrameCount()) return nullptr;
  auto& s = AnimationEditorState();
  // A reference into the array, so an image made in the next line stays there for later calls. If
  // none can be made the entry stays null and the next call tries again.
  auto& image = s.frameImages[static_cast<size_t>(index)];
  if (!image) image = TImage::FromPixmap(s.animation->FrameToPixmap(index));
  return image;
}
