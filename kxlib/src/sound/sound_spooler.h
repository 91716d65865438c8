#pragma once
// The spooler of a voice: a queue of (sound, data source) entries read as one continuous PCM
// stream, with looping.
#include <cstdint>
#include <deque>
#include <memory>

namespace FW51 {

class TSound;
class TSoundDataSource;
class TSoundInstance;

// Told, through the sound manager's notices on the main thread, how an instance's entries end.
class TSoundCompletionListener {
 public:
  virtual ~TSoundCompletionListener();
  // An entry other than the last has been consumed.
  virtual void OnEntryConsumed(const std::shared_ptr<TSoundInstance>& instance) = 0;
  // The last entry has been played to its end.
  virtual void OnFinished(const std::shared_ptr<TSoundInstance>& instance) = 0;
};

class TSoundSpooler {
 public:
  TSoundSpooler(std::shared_ptr<TSoundDataSource> source, const std::shared_ptr<TSound>& sound);
  virtual ~TSoundSpooler();
  TSoundSpooler(const TSoundSpooler&) = delete;
  TSoundSpooler& operator=(const TSoundSpooler&) = delete;

  // Zeroes the first length bytes of buffer and fills them from the entries, front first;
  // filled: the bytes written. With loop an entry restarts at its end (an entry without any
  // data ends instead). True while entries remain.
  bool Fill(unsigned length, uint8_t* buffer, unsigned& filled, bool loop);
  // Of the front entry's source; 0 when the queue is empty.
  int GetChannels() const;
  int GetRate() const;
  // Back to the start of the front entry.
  void Rewind();
  void SetOwner(const std::shared_ptr<TSoundInstance>& instance);

  // Queues more data after the current entries.
  void Append(std::shared_ptr<TSoundDataSource> source, const std::shared_ptr<TSound>& sound);
  // The listener of the owner's completion notices (not owned; null for none).
  void SetListener(TSoundCompletionListener* listener) { this->listener = listener; }

  size_t GetEntryCount() const { return entries.size(); }
  // PCM bytes already read from the front entry.
  uint32_t GetPosition() const { return position; }

 private:
  struct TEntry {
    // Weak, so that an instance can tell when nobody holds its sound any longer.
    std::weak_ptr<TSound> sound;
    std::shared_ptr<TSoundDataSource> source;
  };

  void EndFrontEntry();

  std::deque<TEntry> entries;
  uint32_t position = 0;
  TSoundCompletionListener* listener = nullptr;
  std::weak_ptr<TSoundInstance> owner;
};

}  // namespace FW51
