/*
 * Keeps the table from file extension to sound builder and uses it to find sound files and to open
 * them. The table is shared by the whole program and guarded by a mutex, held only while it is
 * looked up, changed or copied. File checks and builders run outside the lock.
 */
#include "sound/sound_data_source.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "core/file.h"

namespace FW51 {
namespace {

struct TBuilderRegistry {
  std::mutex lock;
  std::map<str, TSoundDataSourceBuilder*> builders;
};

TBuilderRegistry& Registry() {
  // Built on first use, so a builder can register during static initialization of another source
  // file.
  static TBuilderRegistry registry;
  return registry;
}

// A copy of the rows, so that builders run without the registry's lock.
std::vector<std::pair<str, TSoundDataSourceBuilder*>> Rows() {
  TBuilderRegistry& registry = Registry();
  std::lock_guard<std::mutex> hold(registry.lock);
  return {registry.builders.begin(), registry.builders.end()};
}

// Index of the dot that starts the name's extension, -1 when the last part has none.
int ExtensionDot(const str& name) {
  // Comparing with the last slash keeps a dot in a folder name from counting: "a.b/c" has its dot
  // at 1 and slash at 3, giving -1.
  const int dot = name.FindChar('.', str::kBackward);
  const int slash = name.FindChar('/', str::kBackward);
  return dot > slash ? dot : -1;
}

TSoundDataSourceBuilder* FindBuilder(const str& extension) {
  TBuilderRegistry& registry = Registry();
  std::lock_guard<std::mutex> hold(registry.lock);
  const auto it = registry.builders.find(extension);
  return it == registry.builders.end() ? nullptr : it->second;
}

}  // namespace

TSoundDataSource::~TSoundDataSource() = default;

TSoundDataSourceBuilder::~TSoundDataSourceBuilder() = default;

void TSoundDataSourceBuilder::Register(const str& extension, TSoundDataSourceBuilder* builder) {
  TBuilderRegistry& registry = Registry();
  std::lock_guard<std::mutex> hold(registry.lock);
  // A null builder removes the row; a second registration replaces the first. The table stores
  // bare pointers, so a builder must outlive its row.
  if (builder) {
    registry.builders[extension] = builder;
  } else {
    registry.builders.erase(extension);
  }
}

void RegisterSoundSource(const str& extension, TSoundDataSourceBuilder* builder) {
  TSoundDataSourceBuilder::Register(extension, builder);
}

std::shared_ptr<TSoundDataSource> TSoundDataSourceBuilder::CreateSource(const str& name,
                                                                        bool stream) {
  const int dot = ExtensionDot(name);
  if (dot >= 0) {
    // A registered extension settles the choice: the builder's answer is final, even when null.
    if (TSoundDataSourceBuilder* builder = FindBuilder(name.Mid(dot + 1))) {
      return builder->Create(name, stream);
    }
  }
  for (const auto& [extension, builder] : Rows()) {
    const str candidate = name + "." + extension;
    // The builder gets the file that exists: not every builder adds the extension itself.
    if (FileExists(candidate)) return builder->Create(candidate, stream);
  }
  return nullptr;
}

str TSoundDataSourceBuilder::FindFile(const str& name) {
  if (FileExists(name)) return name;
  const int dot = ExtensionDot(name);
  // The extension is replaced here, so "hit.wav" can find "hit.ogg", whereas CreateSource appends
  // to the full name.
  const str base = dot >= 0 ? name.Mid(0, dot) : name;
  for (const auto& row : Rows()) {
    const str candidate = base + "." + row.first;
    if (FileExists(candidate)) return candidate;
  }
  return str();
}

}  // namespace FW51
