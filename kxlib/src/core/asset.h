#pragma once
// Assets: shared objects loaded from files by name (textures, animations, sounds, compiled
// scripts, model containers, tile atlases), and the helpers for the options written after "?"
// in an asset name ("a.png?mipmap,slow").
#include <memory>

#include "core/str.h"

namespace FW51 {

class TAsset : public std::enable_shared_from_this<TAsset> {
 public:
  // Load states.
  static constexpr int kNotLoaded = 0;  // also: a reload is pending
  static constexpr int kLoaded = 1;
  static constexpr int kLoadFailed = 2;

  TAsset() = default;
  TAsset(const TAsset&) = delete;
  TAsset& operator=(const TAsset&) = delete;

  virtual const char* GetClassName() const;
  // True for the class ids of this class and its bases.
  virtual bool IsKindOf(const void* classId) const;
  virtual bool IsA(const void* classId) const;
  virtual ~TAsset();
  // Drops the loaded data and goes back to the unloaded state.
  virtual void Unload();
  // Gives up device resources that Restore can rebuild.
  virtual void Release();
  virtual void Restore();
  // Loads the data; true on success. Called through the asset manager's LoadHook.
  virtual bool DoLoad();
  // Model containers hold named objects, asked for as "file<object>": HasSubAssets tells them
  // from every other asset, GetSubAsset answers the object of a sub-object part (or null).
  virtual bool HasSubAssets() const { return false; }
  virtual std::shared_ptr<TAsset> GetSubAsset(const str& subObject);

  // The class id of TAsset: the address of this function.
  static const void* ClassId();

  // State := not loaded, then the asset manager's LoadHook loads it now.
  void Load();
  // State := not loaded, then LoadHook with doLoad: false only marks the asset for reloading.
  void Reload(bool doLoad);

  int GetState() const { return mState; }
  void SetState(int state) { mState = state; }
  bool IsLoaded() const { return mState == kLoaded; }

 private:
  int mState = kNotLoaded;
};

// The name before its first "?" (the whole name when it has none).
str StripAssetParams(const str& name);
// The base of the name, "?" and the sorted union, without duplicates, of the name's own option
// words and those of extra, joined by ","; the bare base when there are no words at all.
// AddAssetParams("a.png?y,x", "x,z") is "a.png?x,y,z".
str AddAssetParams(const str& name, const str& extra);

}  // namespace FW51
