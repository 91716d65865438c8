#pragma once
// Accounts for the texture memory in use: surfaces in least-recently-used order against a byte
// budget (setting "virtualvram"), and the bytes newly taken into use this frame. The
// process-wide tracker is the null tracker, which keeps no accounts.
#include <list>
#include <map>
#include <memory>

namespace FW51 {

class TTexture;
class TSurfaceTexture;

class TTextureTracker {
 public:
  TTextureTracker() = default;
  virtual ~TTextureTracker();
  TTextureTracker(const TTextureTracker&) = delete;
  TTextureTracker& operator=(const TTextureTracker&) = delete;

  // Drops the surfaces that no longer exist (so the total follows textures as they are
  // released), rereads the budget (a change empties the accounts) and starts a new frame's
  // count.
  virtual void BeginFrame();
  // Marks the surface behind the texture (itself, or a proxy's source) as used now; a new one
  // is added and the least recently used are dropped while the total passes the budget.
  virtual void Touch(const std::shared_ptr<TTexture>& texture);
  // Bytes added since the frame began.
  virtual int GetAddedThisFrame();
  // Empties the accounts.
  virtual void Reset();

  // The process-wide tracker (a null tracker), made on first use.
  static TTextureTracker& GetInstance();

  // Bytes of the surfaces accounted for, and their number.
  int GetUsed() const { return mUsed; }
  int GetBudget() const { return mBudget; }
  size_t GetCount() const { return mEntries.size(); }

 private:
  void DropReleased();

  struct TEntry {
    std::weak_ptr<TSurfaceTexture> surface;
    int size = 0;
  };
  using TIndex = std::map<std::weak_ptr<TSurfaceTexture>, std::list<TEntry>::iterator,
                          std::owner_less<std::weak_ptr<TSurfaceTexture>>>;

  std::list<TEntry> mEntries;
  TIndex mIndex;
  int mUsed = 0;
  int mBudget = 0;
  int mAddedThisFrame = 0;
};

// Keeps no accounts: every operation does nothing, nothing is ever added.
class TNullTextureTracker : public TTextureTracker {
 public:
  void BeginFrame() override {}
  void Touch(const std::shared_ptr<TTexture>&) override {}
  int GetAddedThisFrame() override { return 0; }
  void Reset() override {}
};

}  // namespace FW51
