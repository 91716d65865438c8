#pragma once
// Sound data sources: the decoded sound of one file as 16-bit signed little-endian PCM addressed
// by byte offset, and the registry of source builders by file extension.
#include <cstdint>
#include <memory>

#include "core/str.h"

namespace FW51 {

class TSoundDataSource {
 public:
  TSoundDataSource() = default;
  TSoundDataSource(const TSoundDataSource&) = delete;
  TSoundDataSource& operator=(const TSoundDataSource&) = delete;
  virtual ~TSoundDataSource();

  // Copies up to length bytes of PCM starting offset bytes from the start into buffer; answers
  // the bytes written, fewer than length only at the end of the data (0 past it).
  virtual unsigned Read(void* buffer, unsigned offset, unsigned length) = 0;
  // Total PCM bytes.
  virtual int64_t GetLength() const = 0;
  // Sample frames per second.
  virtual int GetRate() const = 0;
  virtual int GetChannels() const = 0;
  // Seconds.
  virtual double GetDuration() const = 0;
};

class TSoundDataSourceBuilder {
 public:
  TSoundDataSourceBuilder() = default;
  TSoundDataSourceBuilder(const TSoundDataSourceBuilder&) = delete;
  TSoundDataSourceBuilder& operator=(const TSoundDataSourceBuilder&) = delete;

  // The source of the file, decoding while playing when stream; null when it cannot be read.
  virtual std::shared_ptr<TSoundDataSource> Create(const str& name, bool stream) = 0;
  virtual ~TSoundDataSourceBuilder();

  // The builder for files with this extension (no dot); a later registration replaces an
  // earlier one, a null builder removes the extension. Extensions are tried in byte order.
  static void Register(const str& extension, TSoundDataSourceBuilder* builder);
  // The source of a sound file: by the name's own extension when that is registered, else from
  // the first registered extension for which name.<extension> exists. Null when none.
  static std::shared_ptr<TSoundDataSource> CreateSource(const str& name, bool stream);
  // The sound file a name stands for: the name itself when it exists, else its base (extension
  // cut off) with the first registered extension that exists; "" when none does.
  static str FindFile(const str& name);
};

// The same as TSoundDataSourceBuilder::Register.
void RegisterSoundSource(const str& extension, TSoundDataSourceBuilder* builder);

}  // namespace FW51
