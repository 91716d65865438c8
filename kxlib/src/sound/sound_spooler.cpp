/*
 * Reads a voice's queued entries into PCM buffers, keeping a byte position in the front entry
 * alone. Fill asks the front source for data, then either rewinds it for a loop or calls
 * EndFrontEntry. That pops the entry, gives the owner the next sound and queues the listener's
 * notice.
 */
#include "sound/sound_spooler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "sound/sound.h"
#include "sound/sound_data_source.h"
#include "sound/sound_instance.h"
#include "sound/sound_manager.h"

namespace FW51 {

TSoundCompletionListener::~TSoundCompletionListener() = default;

TSoundSpooler::TSoundSpooler(std::shared_ptr<TSoundDataSource> source,
                             const std::shared_ptr<TSound>& sound) {
  Append(std::move(source), sound);
}

TSoundSpooler::~TSoundSpooler() = default;

void TSoundSpooler::Append(std::shared_ptr<TSoundDataSource> source,
                           const std::shared_ptr<TSound>& sound) {
  if (source) entries.push_back({sound, std::move(source)});
}

bool TSoundSpooler::Fill(unsigned length, uint8_t* buffer, unsigned& filled, bool loop) {
  std::memset(buffer, 0, length);
  filled = 0;
  while (length > 0 && !entries.empty()) {
    TSoundDataSource& source = *entries.front().source;
    const int64_t total = source.GetLength();
    unsigned chunk = length;
    bool reachesEnd = false;
    // Asks for no more than is left: with 100 bytes in all, position 64 and length 64, chunk is 36
    // and the end is known before the read. Lengths over UINT32_MAX skip this and end on a short
    // read.
    if (total <= static_cast<int64_t>(UINT32_MAX) &&
        static_cast<int64_t>(position) + length >= total) {
      chunk = total > position ? static_cast<unsigned>(total - position) : 0;
      reachesEnd = true;
    }
    const uint32_t start = position;
    const unsigned n = chunk ? std::min(source.Read(buffer + filled, position, chunk), chunk) : 0;
    position += n;
    filled += n;
    length -= n;
    // A short read counts as the end, so a source whose length overstates its data still moves on.
    if (!reachesEnd && n == chunk) continue;
    // A loop restarts the entry, unless it had nothing to give from its very start.
    if (loop && !(start == 0 && n == 0)) {
      position = 0;
      continue;
    }
    EndFrontEntry();
  }
  return !entries.empty();
}

void TSoundSpooler::EndFrontEntry() {
  // Taken before the pop, which may release the source.
  const double seconds = entries.front().source->GetDuration();
  entries.pop_front();
  position = 0;
  std::shared_ptr<TSoundInstance> instance = owner.lock();
  if (!instance) return;
  if (!entries.empty()) {
    if (std::shared_ptr<TSound> next = entries.front().sound.lock()) instance->SetSound(next);
  }
  TSoundManager* manager = TSoundManager::GetInstance();
  if (!listener || !manager) return;
  // The last entry is finished once the instance's clock has run through the sound.
  const double ms = std::clamp(seconds * 1000.0, 0.0, static_cast<double>(UINT32_MAX));
  // An entry with a successor is due at 0, that is at once; a last entry of 0.1 s is due at 100.
  const uint32_t due = entries.empty() ? static_cast<uint32_t>(ms) : 0;
  manager->QueueNotice({instance, listener, due});
}

int TSoundSpooler::GetChannels() const {
  return entries.empty() ? 0 : entries.front().source->GetChannels();
}

int TSoundSpooler::GetRate() const {
  return entries.empty() ? 0 : entries.front().source->GetRate();
}

void TSoundSpooler::Rewind() {
  if (!entries.empty()) position = 0;
}

void TSoundSpooler::SetOwner(const std::shared_ptr<TSoundInstance>& instance) { owner = instance; }

}  // namespace FW51
