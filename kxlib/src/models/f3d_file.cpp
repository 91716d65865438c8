/*
 * Loads a model container by reading the whole file into memory, parsing it as one protobuf
 * message and turning the message's lists into engine objects. The object lists are emptied first
 * and filled only after the parse has succeeded, so a failed load leaves them empty. The asset
 * state guards the entry and records the outcome, and parsing is a separate static step that needs
 * neither a file nor a container.
 */
#include "models/f3d_file.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/common.h>

#include <vector>

#include "core/file.h"
#include "core/format.h"
#include "core/system.h"
#include "models/camera.h"
#include "core/f3d/f3dfile.pb.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skeletal_animation.h"
#include "models/skin_mesh.h"
#include "models/skinned_model.h"

namespace FW51 {
namespace {

constexpr const char* kCannotOpen = "TF3dFile: cannot open %1%";
constexpr const char* kTooLarge = "TF3dFile: %1% has %2% bytes, more than %3%; not read";
constexpr const char* kShortRead = "TF3dFile: %1%: %2% of %3% bytes read";
constexpr const char* kCannotParse = "TF3dFile: %1% is no valid F3D file";

}  // namespace

TF3dFile::TF3dFile(const str& fileName) : TContainerFileImpl(fileName) {}

TF3dFile::~TF3dFile() = default;

// The function's own address serves as the class id, so no central list of ids has to be kept.
const void* TF3dFile::ClassId() { return reinterpret_cast<const void*>(&TF3dFile::ClassId); }

const char* TF3dFile::GetClassName() const { return "TF3dFile"; }

bool TF3dFile::IsKindOf(const void* classId) const {
  return classId == ClassId() || TContainerFileImpl::IsKindOf(classId);
}

bool TF3dFile::IsA(const void* classId) const { return IsKindOf(classId); }

bool TF3dFile::Parse(const uint8_t* data, size_t size, FwProtoBuf::F3dFile& file) {
  file.Clear();
  // Checked before the casts to int below: the limit is 64 * 1048576 = 67108864 bytes, which fits
  // an int.
  if (size > kMaxFileBytes) return false;
  google::protobuf::io::CodedInputStream input(data, static_cast<int>(size));
  input.SetRecursionLimit(kMaxNesting);
  input.SetTotalBytesLimit(static_cast<int>(kMaxFileBytes));
  // Missing required fields are checked below, so the runtime writes no line of its own.
  if (!file.MergePartialFromCodedStream(&input) || !input.ConsumedEntireMessage()) return false;
  // The partial merge accepts absent required fields; this check then covers nested messages too,
  // so one mesh without a name fails the whole file.
  return file.IsInitialized();
}

bool TF3dFile::DoLoad() {
  if (GetState() != kNotLoaded) return GetState() == kLoaded;
  const str name = StripAssetParams(GetFileName());
  // With no name there is nothing to try, so the state stays kNotLoaded instead of becoming
  // kLoadFailed.
  if (name.IsEmpty()) return false;
  // A file read again replaces what the last read built.
  ClearObjects();

  TFile file;
  if (!file.Open(name, kFileModeRead)) {
    TSystem::DebugOut(Format(kCannotOpen, name));
    SetState(kLoadFailed);
    return false;
  }
  const int length = file.GetLength();
  if (length < 0 || static_cast<size_t>(length) > kMaxFileBytes) {
    TSystem::DebugOut(Format(kTooLarge, name, length, static_cast<unsigned>(kMaxFileBytes)));
    SetState(kLoadFailed);
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // An empty file skips the read, and 0 equals its length. Zero bytes are a valid message with
  // empty lists, so it still loads.
  const int read = length > 0 ? file.Read(bytes.data(), static_cast<unsigned>(length)) : 0;
  if (read != length) {
    TSystem::DebugOut(Format(kShortRead, name, read, length));
    SetState(kLoadFailed);
    return false;
  }
  file.Close();

  GOOGLE_PROTOBUF_VERIFY_VERSION;
  FwProtoBuf::F3dFile message;
  if (!Parse(bytes.data(), bytes.size(), message)) {
    TSystem::DebugOut(Format(kCannotParse, name));
    SetState(kLoadFailed);
    return false;
  }
  bytes = {};
  BuildObjects(message);
  // The state is kLoaded even if BuildObjects left out some objects, since a null from a factory
  // only skips that one.
  SetState(kLoaded);
  return true;
}

void TF3dFile::BuildObjects(const FwProtoBuf::F3dFile& file) {
  const str base = GetBaseName();
  for (const FwProtoBuf::SkeletalAnimation& source : file.skeletal_animations()) {
    if (auto animation = TSkeletalAnimation::CreateFromMessage(base, source)) {
      animations.PushBack(animation);
    }
  }
  for (const FwProtoBuf::Camera& source : file.cameras()) {
    if (auto camera = TCameraImpl::CreateFromMessage(base, source)) cameras.PushBack(camera);
  }
  for (const FwProtoBuf::Mesh& source : file.meshes()) {
    if (auto mesh = TMeshImpl::CreateFromMessage(base, source)) meshes.PushBack(mesh);
  }
  for (const FwProtoBuf::Skin& source : file.skins()) {
    // Skins share the list with the plain meshes and come after them.
    if (auto skin = TSkinMesh::CreateFromMessage(base, source)) meshes.PushBack(skin);
  }
  for (const FwProtoBuf::Model& source : file.models()) {
    // Models are built last because their parts refer by name to meshes and skins made above.
    std::shared_ptr<TModel> model = source.has_skeleton()
                                        ? TSkinnedModel::CreateFromMessage(base, source)
                                        : TModelImpl::CreateFromMessage(base, source);
    if (model) models.PushBack(model);
  }
}

}  // namespace FW51
