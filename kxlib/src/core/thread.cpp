/*
 * Runs a subclass's body on a POSIX thread and ends it by raising a shared atomic flag and
 * joining. Start passes the object to Entry, which numbers the new thread, takes its own reference
 * to the flag and calls Run. Stop works whether or not a thread was started.
 */
#include "core/thread.h"

#include <cerrno>
#include <cstdint>

#include "core/kx_tls.h"

namespace FW51 {
namespace {

// Index 0 belongs to the main thread, so a thread started before InitMainThread can never be
// taken for it.
std::atomic<int32_t> gThreadCounter{1};

TKxTLS& ThreadIndexSlot() {
  static TKxTLS slot;
  return slot;
}

void SetThreadIndex(int32_t index) {
  ThreadIndexSlot().Set(reinterpret_cast<void*>(static_cast<intptr_t>(index)));
}

}  // namespace

TThreadData::TThreadData() : stopFlag(std::make_shared<std::atomic<bool>>(false)) {
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
}

TThreadData::~TThreadData() { pthread_attr_destroy(&attributes); }

TThread::TThread() : mData(std::make_unique<TThreadData>()) {}

TThread::~TThread() {
  Stop();
  mData.reset();
}

void TThread::RequestStop() { mData->stopFlag->store(true); }

int TThread::Start() {
  if (mData->started) return EBUSY;
  const int rc = pthread_create(&mData->handle, &mData->attributes, &TThread::Entry, this);
  // After a failed create this stays false, so Stop never joins a handle that names no thread.
  mData->started = rc == 0;
  return rc;
}

void TThread::Stop() {
  if (!mData) return;
  RequestStop();
  if (mData->started) {
    pthread_join(mData->handle, nullptr);
    mData->started = false;
  }
  // Cleared only after the join: cleared earlier, a body that had not yet read it would loop on
  // and the join never return.
  mData->stopFlag->store(false);
}

void* TThread::Entry(void* self) {
  auto* thread = static_cast<TThread*>(self);
  SetThreadIndex(gThreadCounter.fetch_add(1));
  std::shared_ptr<std::atomic<bool>> flag = thread->mData->stopFlag;
  thread->Run(flag.get());
  return nullptr;
}

int TThread::GetCurrentThreadIndex() {
  return static_cast<int>(reinterpret_cast<intptr_t>(ThreadIndexSlot().Get()));
}

void TThread::InitMainThread() { SetThreadIndex(0); }

}  // namespace FW51
