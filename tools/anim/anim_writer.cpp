// kxanim: writes and lists 2D animation files.
//   kxanim <in> <out.ani|out.anm>   reads an animation file (.xml, .ani or .anm) with the
//                                   engine's readers and writes it in the form of out's
//                                   extension (".anm" keeps no timelines)
//   kxanim -l <file>                lists what the engine reads from the file
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "core/file.h"
#include "core/platform.h"
#include "sprites/animated_texture.h"
#include "sprites/animation_file.h"
#include "sprites/key_framed_animation.h"

namespace fs = std::filesystem;
using namespace FW51;

namespace {

constexpr const char* kUsage =
    "usage: kxanim <in.xml|in.ani|in.anm> <out.ani|out.anm>\n"
    "       kxanim -l <file>\n";
constexpr int kAnmVersion = 2;

bool HasExtension(const std::string& path, const char* extension) {
  return fs::path(path).extension() == extension;
}

// The file read by the engine's reader for its extension; null (with the reason on stderr)
// when it cannot be read.
std::shared_ptr<TAnimatedTexture> Read(const std::string& path) {
  // The content being built is the game's own: its folder is the asset root.
  SetFolderRoots("", "", "", "");
  SetAssetRoot(fs::absolute(path).parent_path().c_str());
  const str virtualPath = str("::") + fs::absolute(path).c_str();
  auto texture = std::make_shared<TAnimatedTexture>(virtualPath);
  const struct {
    const char* extension;
    bool (*read)(TAnimatedTexture&, const str&);
  } readers[] = {{".xml", TAnimatedTexture::ReadXml},
                 {".ani", TAnimatedTexture::ReadAni},
                 {".anm", TAnimatedTexture::ReadAnm}};
  for (const auto& reader : readers) {
    if (!HasExtension(path, reader.extension)) continue;
    if (reader.read(*texture, virtualPath)) return texture;
    fprintf(stderr, "kxanim: cannot read %s\n", path.c_str());
    return nullptr;
  }
  fprintf(stderr, "kxanim: %s is not a .xml, .ani or .anm file\n", path.c_str());
  return nullptr;
}

const char* CommandName(int32_t command) {
  static constexpr const char* kNames[] = {"show", "jump", "switch", "lua", "wait", "comment"};
  return command >= 0 && command < 6 ? kNames[command] : "unknown";
}

int List(const std::string& path) {
  const std::shared_ptr<TAnimatedTexture> texture = Read(path);
  if (!texture) return 1;
  const TAnimatedTextureData& data = texture->GetData();
  printf("name \"%s\" source \"%s\"\n", data.name.c_str(), data.source.c_str());
  printf("image \"%s\" mask \"%s\" reg %d %d size %d %d\n", data.imageName.c_str(),
         data.maskName.c_str(), data.regX, data.regY, data.width, data.height);
  for (size_t i = 0; i < data.frames.size(); ++i) {
    const TAnimationFrame& f = data.frames[i];
    printf("frame %zu \"%s\" %d %d %d %d reg %d %d alpha %g", i, f.name.c_str(), f.x, f.y, f.w, f.h,
           f.regX, f.regY, f.alpha);
    if (f.HasTransform()) {
      printf(" xform %g %g %g %g %g %g", f.transform[0], f.transform[1], f.transform[2],
             f.transform[3], f.transform[4], f.transform[5]);
    }
    for (const TFramePoint& point : f.points) {
      printf(" point \"%s\" %d %d", point.name.c_str(), point.x, point.y);
    }
    printf("\n");
  }
  for (const auto& [name, timeline] : data.timelines) {
    printf("timeline \"%s\" frametime %d\n", name.c_str(), timeline->GetDefaultFrameTime());
    for (int i = 0; i < timeline->KeyFrameCount(); ++i) {
      const T2dKeyFrame& k = timeline->KeyFrameAt(i);
      printf("  %d %s frame %d time %d name \"%s\" argument \"%s\"\n", i, CommandName(k.command),
             k.frame, k.time, k.name.c_str(), k.argument.c_str());
    }
  }
  if (!data.script.IsEmpty()) printf("script \"%s\"\n", data.script.c_str());
  return 0;
}

int Write(const std::string& in, const std::string& out) {
  const bool ani = HasExtension(out, ".ani");
  if (!ani && !HasExtension(out, ".anm")) {
    fprintf(stderr, "kxanim: %s is not a .ani or .anm file\n", out.c_str());
    return 2;
  }
  const std::shared_ptr<TAnimatedTexture> texture = Read(in);
  if (!texture) return 1;
  std::string bytes;
  const bool built =
      ani ? BuildAni(texture->GetData(), bytes) : BuildAnm(texture->GetData(), kAnmVersion, bytes);
  if (!built) {
    fprintf(stderr, "kxanim: %s has a text or a count too long for %s\n", in.c_str(), out.c_str());
    return 1;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) {
    fprintf(stderr, "kxanim: cannot write %s\n", out.c_str());
    return 1;
  }
  printf("%s: %zu frames, %zu timelines, %zu bytes\n", out.c_str(),
         texture->GetData().frames.size(), ani ? texture->GetData().timelines.size() : 0,
         bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Scripts and the ".anm" form are read whenever they are there.
  TPlatform::SetSetting(TAnimatedTexture::kOldScriptSetting, "1");
  if (argc == 3 && std::string_view(argv[1]) == "-l") return List(argv[2]);
  if (argc == 3 && argv[1][0] != '-') return Write(argv[1], argv[2]);
  fputs(kUsage, stderr);
  return 2;
}
