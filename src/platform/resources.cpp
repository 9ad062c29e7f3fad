/*
 * Serves the files built into the program as read streams, looked up by exact name in the
 * kEmbeddedResources table.
 */
#include "platform/resources.h"

#include <cstddef>

struct TEmbeddedResource {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};
extern const TEmbeddedResource kEmbeddedResources[];

namespace {
const TEmbeddedResource* Find(const std::string& name) {
  // An entry with a null name ends the table; both loops stop there, so no count is kept. Of
  // duplicate names, the first wins.
  for (const TEmbeddedResource* r = kEmbeddedResources; r->name; ++r)
    if (name == r->name) return r;
  return nullptr;
}
}  // namespace

std::unique_ptr<TStream> OpenResource(const std::string& name) {
  const TEmbeddedResource* r = Find(name);
  if (!r) return nullptr;
  return std::make_unique<TBytesStream>(r->data, r->size);
}

bool ResourceExists(const std::string& name) { return Find(name) != nullptr; }

std::vector<std::string> ResourceNames() {
  std::vector<std::string> names;
  for (const TEmbeddedResource* r = kEmbeddedResources; r->name; ++r) names.emplace_back(r->name);
  return names;
}
