/*
 * Decodes Ogg Vorbis into 16-bit PCM addressed by byte offset, drawing the compressed data through
 * one of two callback sets: the open engine file, or a heap copy of its bytes. After a successful
 * open the decoder owns whichever it was given, and ov_clear releases it through the close
 * callback. A read that continues where the last one ended goes straight on, while another offset
 * seeks first. The builder chooses between keeping the decoder and unpacking the sound once into a
 * memory source.
 */
#include "sound/ogg_data_source.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/file.h"
#include "core/platform.h"
#include "core/system.h"
#include "sound/mem_data_source.h"

namespace FW51 {
namespace {

constexpr const char* kCouldNotOpen = "OGG file could not be opened";
constexpr const char* kKeepUncompressed = "keepogguncompressed";
constexpr const char* kOggExtension = ".ogg";

// The file's bytes for decoding from memory.
struct TMemoryRecord {
  std::vector<uint8_t> bytes;
  // Stays within 0 and bytes.size(): reads advance by no more than what is left and seeks clamp.
  // The read callback's subtraction relies on it.
  size_t position = 0;
};

// Maps a C seek origin to the file layer's, -1 for an unknown one.
int FileOrigin(int whence) {
  switch (whence) {
    case SEEK_SET:
      return kSeekFromStart;
    case SEEK_CUR:
      return kSeekFromCurrent;
    case SEEK_END:
      return kSeekFromEnd;
    default:
      return -1;
  }
}

size_t FileReadCallback(void* buffer, size_t size, size_t count, void* source) {
  TFile* file = static_cast<TFile*>(source);
  // The division test keeps size * count within the unsigned length the file layer takes.
  if (size == 0 || count > UINT_MAX / size) return 0;
  const int got = file->Read(buffer, static_cast<unsigned>(size * count));
  if (got <= 0) return 0;
  // vorbisfile counts in elements, the file in bytes: with size 4 and 10 bytes got, 2 elements are
  // reported and the file steps back 2 bytes.
  const size_t whole = static_cast<size_t>(got) / size;
  const size_t partial = static_cast<size_t>(got) % size;
  // Leave a partial element for the next read.
  if (partial) file->Seek(-static_cast<int>(partial), kSeekFromCurrent);
  return whole;
}

int FileSeekCallback(void* source, ogg_int64_t offset, int whence) {
  TFile* file = static_cast<TFile*>(source);
  const int origin = FileOrigin(whence);
  if (origin < 0 || offset < INT_MIN || offset > INT_MAX) return -1;
  // Worked out before the seek, because Tell() gives the old position only until then.
  const int64_t base = origin == kSeekFromStart ? 0
                       : origin == kSeekFromEnd ? file->GetLength()
                                                : file->Tell();
  const int64_t target = base + offset;
  file->Seek(static_cast<int>(offset), origin);
  // The file layer stops at its ends; a seek that did not land is a failure for vorbisfile.
  return file->Tell() == target ? 0 : -1;
}

int FileCloseCallback(void* source) {
  FileClose(static_cast<TFile*>(source));
  return 0;
}

long FileTellCallback(void* source) { return static_cast<TFile*>(source)->Tell(); }

size_t MemoryReadCallback(void* buffer, size_t size, size_t count, void* source) {
  TMemoryRecord* record = static_cast<TMemoryRecord*>(source);
  if (size == 0) return 0;
  const size_t left = record->bytes.size() - record->position;
  // Rounds down to whole elements, so a partial one at the end of the data is never copied and the
  // position stays in front of it.
  const size_t elements = std::min(count, left / size);
  const size_t bytes = elements * size;
  if (bytes) std::memcpy(buffer, record->bytes.data() + record->position, bytes);
  record->position += bytes;
  return elements;
}

int MemorySeekCallback(void* source, ogg_int64_t offset, int whence) {
  TMemoryRecord* record = static_cast<TMemoryRecord*>(source);
  const int64_t size = static_cast<int64_t>(record->bytes.size());
  int64_t base = 0;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = static_cast<int64_t>(record->position);
      break;
    case SEEK_END:
      base = size;
      break;
    default:
      return -1;
  }
  // The comparison avoids signed overflow in base + offset; such a target becomes the end. The
  // clamp then holds the position inside the data, so a seek to 500 in 300 bytes lands on 300.
  const int64_t target = offset > INT64_MAX - base ? size : base + offset;
  record->position = static_cast<size_t>(std::clamp<int64_t>(target, 0, size));
  return 0;
}

int MemoryCloseCallback(void* source) {
  delete static_cast<TMemoryRecord*>(source);
  return 0;
}

long MemoryTellCallback(void* source) {
  return static_cast<long>(static_cast<TMemoryRecord*>(source)->position);
}

// The order is fixed by ov_callbacks: read, seek, close, tell.
constexpr ov_callbacks kFileCallbacks = {FileReadCallback, FileSeekCallback, FileCloseCallback,
                                         FileTellCallback};
constexpr ov_callbacks kMemoryCallbacks = {MemoryReadCallback, MemorySeekCallback,
                                           MemoryCloseCallback, MemoryTellCallback};

// A voice plays one or two channels.
bool PlayableChannels(int channels) { return channels == 1 || channels == 2; }

}  // namespace

TOggDataSource::TOggDataSource() = default;

TOggDataSource::~TOggDataSource() { Clear(); }

void TOggDataSource::Clear() {
  // A null decoder means nothing is open, so Open and the destructor can both call this at any
  // time.
  if (!decoder) return;
  ov_clear(decoder);  // closes the file or frees the memory record
  delete decoder;
  decoder = nullptr;
}

bool TOggDataSource::Open(const str& name, bool stream) {
  Clear();
  TFile* file = FileOpen(name, kFileModeRead);
  if (!file) file = FileOpen(name + kOggExtension, kFileModeRead);
  if (!file) return false;

  decoder = new OggVorbis_File();
  int result = 0;
  if (stream) {
    result = ov_open_callbacks(file, decoder, nullptr, 0, kFileCallbacks);
    // On failure vorbisfile leaves the data source to the caller.
    if (result < 0) FileClose(file);
  } else {
    // The record lives on the heap because it must outlast this call: the decoder keeps the
    // pointer, and MemoryCloseCallback deletes it.
    auto* record = new TMemoryRecord();
    file->Seek(0, kSeekFromEnd);
    const int size = std::max(file->Tell(), 0);
    file->Seek(0, kSeekFromStart);
    record->bytes.resize(static_cast<size_t>(size));
    const int got = file->Read(record->bytes.data(), static_cast<unsigned>(size));
    // Shrinks to the bytes that really arrived, or to none after a failed read, so seeks from the
    // end measure real data.
    record->bytes.resize(static_cast<size_t>(std::max(got, 0)));
    FileClose(file);
    result = ov_open_callbacks(record, decoder, nullptr, 0, kMemoryCallbacks);
    if (result < 0) delete record;
  }
  if (result < 0) {
    // A plain delete, not Clear(): the open failed and the source was already released above, so
    // there is nothing for ov_clear to close.
    delete decoder;
    decoder = nullptr;
    TSystem::DebugOut(kCouldNotOpen);
    return false;
  }

  const vorbis_info* info = ov_info(decoder, -1);
  if (!info || !PlayableChannels(info->channels) || info->rate <= 0 || info->rate > INT_MAX) {
    // Here the open did succeed, so Clear() must run to close the file or free the record.
    Clear();
    TSystem::DebugOut(kCouldNotOpen);
    return false;
  }
  rate = static_cast<int>(info->rate);
  channels = info->channels;
  // For the two totals, -1 asks for the whole file over all its chained streams. A negative answer
  // is an error and becomes 0.
  duration = ov_time_total(decoder, -1);
  if (duration < 0) duration = 0;
  const ogg_int64_t frames = ov_pcm_total(decoder, -1);
  // Two bytes a sample and at most two channels make 4 bytes a frame at most, hence the bound of
  // INT64_MAX / 4. For example, 11,025 stereo frames give 44,100 bytes.
  totalBytes = frames > 0 && frames < INT64_MAX / 4 ? frames * channels * 2 : 0;
  ov_pcm_seek(decoder, 0);
  position = 0;
  return true;
}

unsigned TOggDataSource::Read(void* buffer, unsigned offset, unsigned length) {
  if (!decoder) return 0;
  // The position is the PCM byte offset where the decoder stands, so sequential reads skip the
  // cost of a seek.
  if (offset != position) {
    // A failed seek leaves the decoder elsewhere: nothing is read, and the next read seeks again.
    if (ov_pcm_seek(decoder, offset / (2 * channels)) != 0) {
      // An unsigned offset can never equal -1, which forces the seek on the next call.
      position = -1;
      return 0;
    }
    position = offset;
  }
  char* out = static_cast<char*>(buffer);
  unsigned filled = 0;
  while (filled < length) {
    int section = 0;
    const unsigned want = std::min<unsigned>(length - filled, INT_MAX);
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. One call usually
    // returns less than asked, about a packet at most, hence the loop.
    const long got = ov_read(decoder, out + filled, static_cast<int>(want), 0, 2, 1, &section);
    // 0 is the end; a negative answer is a hole or damage, which ends the data here as well.
    if (got <= 0) break;
    filled += static_cast<unsigned>(std::min<long>(got, want));
  }
  position += filled;
  return filled;
}

TOggDataSourceBuilder& TOggDataSourceBuilder::GetInstance() {
  static TOggDataSourceBuilder builder;
  return builder;
}

std::shared_ptr<TSoundDataSource> TOggDataSourceBuilder::Create(const str& name, bool stream) {
  auto source = std::make_shared<TOggDataSource>();
  if (!source->Open(name, stream)) return nullptr;
  if (stream) return source;
  // The limit itself stays compressed: 2.0 seconds keeps the decoder, 1.99 becomes PCM.
  if (source->GetDuration() >= kMinCompressedSeconds &&
      !TPlatform::GetSettingBool(kKeepUncompressed)) {
    return source;
  }
  // The copy is complete when the constructor returns and keeps no reference to the source, so the
  // decoder and its record are freed on leaving.
  return std::make_shared<TMemDataSource>(*source);
}

}  // namespace FW51
