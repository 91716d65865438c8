#pragma once
// One thread-local slot: each thread sees its own pointer value, null until it sets one.
#include <pthread.h>

#include <memory>

namespace FW51 {

class TKxTLS {
 public:
  TKxTLS();
  // Every thread that uses the slot must be done with it before it is destroyed.
  virtual ~TKxTLS();
  TKxTLS(const TKxTLS&) = delete;
  TKxTLS& operator=(const TKxTLS&) = delete;

  // Stores the value for the calling thread; answers the system's result code (0 on success,
  // EINVAL when the slot could not be created).
  int Set(void* value);
  // The calling thread's value; null when it never set one or the slot could not be created.
  void* Get() const;

 private:
  // Null when the system refused to create the key.
  std::unique_ptr<pthread_key_t> mKey;
};

}  // namespace FW51
