#pragma once
// The base of the engine's worker threads, with a cooperative stop flag, and the engine's
// thread numbering: the main thread has index 0, started threads 1, 2, ... in the order they
// begin running.
#include <pthread.h>

#include <atomic>
#include <memory>

namespace FW51 {

// The record of one TThread.
struct TThreadData {
  TThreadData();
  ~TThreadData();
  TThreadData(const TThreadData&) = delete;
  TThreadData& operator=(const TThreadData&) = delete;

  // Shared with the running body, so the flag outlives a concurrent teardown.
  std::shared_ptr<std::atomic<bool>> stopFlag;
  pthread_t handle{};
  bool started = false;
  pthread_attr_t attributes;
};

class TThread {
 public:
  TThread();
  // Stops and joins. Every subclass also calls Stop() in its own destructor: by the time this
  // one runs, the subclass part is gone and a body still starting or running would use it.
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // The thread body; it reads the flag afresh on every pass and returns soon after it is true.
  virtual void Run(const std::atomic<bool>* stopFlag) = 0;
  // Sets the stop flag.
  virtual void RequestStop();

  // Starts Run on a new thread; answers the system's result code (0 on success). A thread that
  // is already running is not started again (EBUSY).
  int Start();
  // Requests a stop, joins the thread when it was started, then clears the flag so that the
  // object can be started anew.
  void Stop();

  // The calling thread's index: 0 for the main thread and for threads the engine did not start.
  static int GetCurrentThreadIndex();
  // Marks the calling thread as the main thread (index 0) and makes the index slot; called on
  // the main thread at engine start. Started threads are numbered from 1 whenever they start.
  static void InitMainThread();

 private:
  static void* Entry(void* self);

  std::unique_ptr<TThreadData> mData;
};

}  // namespace FW51
