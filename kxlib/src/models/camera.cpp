/*
 * Implements cameras as assets with a name and a transform. TCamera keeps the name and marks
 * itself loaded, while TCameraImpl holds the matrix and converts it to and from messages. Create
 * and CreateFromMessage both return a TCameraImpl behind a TCamera pointer.
 */
#include "models/camera.h"

#include "core/f3d/camera.pb.h"
#include "render/f3d_conversions.h"

namespace FW51 {

TCamera::TCamera(const str& name) : name(name) { SetState(kLoaded); }

TCamera::~TCamera() = default;

const void* TCamera::ClassId() { return reinterpret_cast<const void*>(&TCamera::ClassId); }

const char* TCamera::GetClassName() const { return "TCamera"; }

bool TCamera::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAsset::IsKindOf(classId);
}

bool TCamera::IsA(const void* classId) const { return IsKindOf(classId); }

std::shared_ptr<TCamera> TCamera::Create(const str& name) {
  // TCamera has pure virtual methods and cannot be created itself.
  return std::make_shared<TCameraImpl>(name);
}

TCameraImpl::TCameraImpl(const str& name) : TCamera(name) {}

const void* TCameraImpl::ClassId() { return reinterpret_cast<const void*>(&TCameraImpl::ClassId); }

const char* TCameraImpl::GetClassName() const { return "TCameraImpl"; }

bool TCameraImpl::IsKindOf(const void* classId) const {
  return classId == ClassId() || TCamera::IsKindOf(classId);
}

bool TCameraImpl::IsA(const void* classId) const { return IsKindOf(classId); }

// Reads nothing: it only confirms the state set by the constructor, and fails if that state has
// changed.
bool TCameraImpl::DoLoad() { return GetState() == kLoaded; }

std::shared_ptr<TCamera> TCameraImpl::CreateFromMessage(const str& /*containerName*/,
                                                        const FwProtoBuf::Camera& message) {
  std::shared_ptr<TCamera> camera = Create(TextFromMessage(message.name()));
  // Runs even when the message has no transform, and then replaces Create's identity with zeros.
  camera->SetTransform(Mat4ToTMat4(message.transform()));
  return camera;
}

void TCameraImpl::ToMessage(FwProtoBuf::Camera* message) const {
  message->set_name(GetName().c_str());
  TMat4ToMat4(mTransform, message->mutable_transform());
}

}  // namespace FW51
