#pragma once
// Effects: the render state a vertex set is drawn under (blending, culling, write masks, alpha
// and depth tests; a texture with its filter and wrap modes in the derived kinds), chained into
// passes. Every draw of the engine goes through one: 2D drawing through the renderer's default
// T2dEffect, 3D model parts through their own.
#include <cstdint>
#include <memory>

#include "core/str.h"

namespace FwProtoBuf {
class Effect;
}

namespace FW51 {

class TGLESRenderDevice;
class TTexture;
struct TRendererData;
struct TVertexSet;

class TEffect : public std::enable_shared_from_this<TEffect> {
 public:
  // Blend modes of the device; kBlendNone leaves the device's blending as it is.
  static constexpr int kBlendNone = -1;
  static constexpr int kBlendAlpha = 0;
  static constexpr int kBlendOff = 1;
  static constexpr int kBlendAdd = 2;
  static constexpr int kBlendMultiplyInverse = 3;
  static constexpr int kBlendMultiply = 4;
  static constexpr int kBlendReplace = 5;
  static constexpr int kBlendAddOne = 6;
  // For pixels whose colour is already multiplied by their alpha.
  static constexpr int kBlendPremultiplied = 7;
  // Cull modes: none, counter-clockwise front faces; any other value clockwise front faces.
  static constexpr int kCullNone = 1;
  static constexpr int kCullCounterClockwise = 2;
  static constexpr int kCullClockwise = 3;

  TEffect() = default;
  virtual ~TEffect();
  TEffect& operator=(const TEffect&) = delete;

  virtual const char* GetClassName() const;
  // True for the class ids of this class and its bases.
  virtual bool IsKindOf(const void* classId) const;
  virtual bool IsA(const void* classId) const;
  static const void* ClassId();

  // A new effect of the same class with every field copied (next pass and texture shared).
  virtual std::shared_ptr<TEffect> Clone() const;
  // Sets the effect's state on the device; true when the pass is to be drawn.
  virtual bool Apply(TGLESRenderDevice& device, TRendererData& data);
  // Hands the vertices to the renderer's draw cache.
  virtual void Draw(TRendererData& data, int primitive, const TVertexSet& set,
                    const uint16_t* indices, int indexCount);
  // True once after a change of this effect's state (clearing it), else the next pass's answer.
  virtual bool TakeDirty();
  // The defaults of effects read from model files: clockwise culling, depth test and writes on.
  virtual void SetDefaults();
  // The texture the pass draws with; an empty pointer for effects without one.
  virtual const std::shared_ptr<TTexture>& GetTexture() const;

  const std::shared_ptr<TEffect>& GetNextPass() const { return mNextPass; }
  // Replaces the next pass; marks the effect changed when it differs.
  void SetNextPass(const std::shared_ptr<TEffect>& next);

  // State setters mark the effect changed when the value actually changes.
  int GetBlendMode() const { return mBlendMode; }
  void SetBlendMode(int mode) { Change(mBlendMode, mode); }
  int GetCullMode() const { return mCullMode; }
  void SetCullMode(int mode) { Change(mCullMode, mode); }
  bool GetColorWrite() const { return mColorWrite; }
  void SetColorWrite(bool on) { Change(mColorWrite, on); }
  bool GetAlphaWrite() const { return mAlphaWrite; }
  void SetAlphaWrite(bool on) { Change(mAlphaWrite, on); }
  bool GetDepthTest() const { return mDepthTest; }
  void SetDepthTest(bool on) { Change(mDepthTest, on); }
  bool GetDepthWrite() const { return mDepthWrite; }
  void SetDepthWrite(bool on) { Change(mDepthWrite, on); }
  // 0: no alpha test; else pixels pass when their alpha is above threshold / 255.
  uint8_t GetAlphaTest() const { return mAlphaTest; }
  void SetAlphaTest(uint8_t threshold) { Change(mAlphaTest, threshold); }
  bool IsDirty() const { return mDirty; }
  void SetDirty() { mDirty = true; }

  // Model files (core/f3d/effect.proto). ToMessage writes the layers of the effect's kind and
  // its next passes (at most 60 below it).
  void ToMessage(FwProtoBuf::Effect* message) const;
  // Reads the layers of the effect's kind; a next pass in the message replaces the effect's
  // when it differs. Reading a file's values does not mark the effect changed. Texture names
  // are looked up beside the model file (containerName, its base name) first.
  void FromMessage(const str& containerName, const FwProtoBuf::Effect& message);
  // The effect the message describes, read whole: the registered kind of its most specialised
  // layer, else a plain TEffect for an abstract layer alone; null when it describes none, and,
  // with a trace line, for a basic layer alone (a TBasicEffect is never made).
  static std::shared_ptr<TEffect> CreateFromMessage(const str& containerName,
                                                    const FwProtoBuf::Effect& message);

  // A kind CreateFromMessage makes when a message has its layer. Kinds are tried by rank, lowest
  // first, so the most specialised layer wins: inking 0, toon shading 1, 3D 2, 2D 3. Each kind
  // registers its row when the engine starts.
  struct TMessageKind {
    int rank;
    bool (*hasLayer)(const FwProtoBuf::Effect& message);
    std::shared_ptr<TEffect> (*make)();
  };
  static void RegisterMessageKind(const TMessageKind& kind);

 protected:
  TEffect(const TEffect& other) = default;

  // The message layers of this class and its bases, in the class's order (the next pass is
  // ToMessage's and FromMessage's).
  virtual void WriteLayers(FwProtoBuf::Effect* message) const;
  virtual void ReadLayers(const str& containerName, const FwProtoBuf::Effect& message);

  template <typename T>
  void Change(T& field, const T& value) {
    if (field == value) return;
    field = value;
    mDirty = true;
  }

 private:
  void WriteChain(FwProtoBuf::Effect* message, int depth) const;

  std::shared_ptr<TEffect> mNextPass;
  int mBlendMode = kBlendAlpha;
  int mCullMode = kCullNone;
  bool mColorWrite = true;
  bool mAlphaWrite = true;
  bool mDepthTest = false;
  bool mDepthWrite = false;
  uint8_t mAlphaTest = 0;
  bool mDirty = false;
};

// An effect with a texture and its sampling. Only its kinds are made.
class TBasicEffect : public TEffect {
 public:
  // Texture filters and wrap modes; kKeep leaves the texture's own.
  static constexpr int kKeep = -1;
  static constexpr int kFilterNearest = 0;
  static constexpr int kFilterLinear = 1;
  static constexpr int kWrapClamp = 0;
  static constexpr int kWrapRepeat = 1;
  static constexpr int kWrapMirror = 2;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  std::shared_ptr<TEffect> Clone() const override;
  // Filter and wrap modes of the bound texture, then the state of TEffect.
  bool Apply(TGLESRenderDevice& device, TRendererData& data) override;
  // Repeat in both directions, then the defaults of TEffect.
  void SetDefaults() override;
  const std::shared_ptr<TTexture>& GetTexture() const override;

  // The texture the next draw samples; does not mark the effect changed.
  void SetTexture(const std::shared_ptr<TTexture>& texture);
  int GetTextureFilter() const { return mTextureFilter; }
  void SetTextureFilter(int filter) { Change(mTextureFilter, filter); }
  int GetWrapS() const { return mWrapS; }
  void SetWrapS(int mode) { Change(mWrapS, mode); }
  int GetWrapT() const { return mWrapT; }
  void SetWrapT(int mode) { Change(mWrapT, mode); }

 protected:
  TBasicEffect() = default;
  TBasicEffect(const TBasicEffect& other) = default;

  // The basic layer (texture and sampling), then TEffect's.
  void WriteLayers(FwProtoBuf::Effect* message) const override;
  void ReadLayers(const str& containerName, const FwProtoBuf::Effect& message) override;

 private:
  std::shared_ptr<TTexture> mTexture;
  int mTextureFilter = kFilterLinear;
  int mWrapS = kWrapClamp;
  int mWrapT = kWrapClamp;
};

// The effect of all 2D drawing: the renderer keeps one as its default 2D effect.
class T2dEffect : public TBasicEffect {
 public:
  T2dEffect() = default;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  std::shared_ptr<TEffect> Clone() const override;

  // CreateFromMessage's row for messages with a 2D layer.
  static void RegisterMessageKind();

 protected:
  T2dEffect(const T2dEffect& other) = default;

  // TBasicEffect's layers, then the (empty) 2D layer that names the kind.
  void WriteLayers(FwProtoBuf::Effect* message) const override;
};

}  // namespace FW51
