#pragma once
// Cameras: a named transform kept by a model container. Callers that view a scene through one
// read its transform and set the renderer's view matrix themselves.
#include <memory>

#include "core/asset.h"
#include "core/matrix.h"
#include "core/str.h"

namespace FwProtoBuf {
class Camera;
}

namespace FW51 {

class TCamera : public TAsset {
 public:
  // Loaded from construction.
  explicit TCamera(const str& name);
  ~TCamera() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // A new camera with the identity transform.
  static std::shared_ptr<TCamera> Create(const str& name);

  virtual const TMat4& GetTransform() const = 0;
  virtual void SetTransform(const TMat4& transform) = 0;
  virtual void ToMessage(FwProtoBuf::Camera* message) const = 0;

  const str& GetName() const { return name; }

 private:
  str name;
};

class TCameraImpl : public TCamera {
 public:
  explicit TCameraImpl(const str& name);

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();
  bool DoLoad() override;

  // The camera of a Camera message; an absent transform reads as all zeros. Not registered
  // with the asset manager: containers keep cameras in their camera list only.
  static std::shared_ptr<TCamera> CreateFromMessage(const str& containerName,
                                                    const FwProtoBuf::Camera& message);

  const TMat4& GetTransform() const override { return mTransform; }
  void SetTransform(const TMat4& transform) override { mTransform = transform; }
  void ToMessage(FwProtoBuf::Camera* message) const override;

 private:
  TMat4 mTransform;
};

}  // namespace FW51
