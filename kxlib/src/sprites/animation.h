#pragma once
// The base of every animation asset (2D timelines, skeletal animations): a named asset with a
// length in seconds, possibly standing for an inner animation that class tests look through.
#include <memory>

#include "core/asset.h"
#include "core/str.h"

namespace google::protobuf {
class MessageLite;
}

namespace FW51 {

class TAnimation : public TAsset {
 public:
  explicit TAnimation(const str& name);
  ~TAnimation() override;

  const char* GetClassName() const override;
  // True for this class and TAsset; any other id is asked of the inner animation.
  bool IsKindOf(const void* classId) const override;
  // This class and TAsset only, without the inner animation.
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // The animation this one stands for; none here.
  virtual std::shared_ptr<TAnimation> GetInnerAnimation() const;
  // Seconds.
  virtual float GetLength() const = 0;
  // Writes the animation into a model-file message; 2D animations write nothing.
  virtual void Export(google::protobuf::MessageLite* message);

  const str& GetName() const { return name; }

 private:
  str name;
};

}  // namespace FW51
