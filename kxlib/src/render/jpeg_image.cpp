/*
 * Loads and saves JPEG files by giving libjpeg callbacks that read and write an engine file
 * through a 4096-byte buffer. LoadJpeg and SaveJpeg check their arguments, open the file and keep
 * the state in a job struct; Decode and Encode drive the library on it. A fatal library error,
 * also one raised inside a callback, traces its message and jumps back to the setjmp there, which
 * returns false. The outer function then cleans up on either outcome: library object first, then
 * the file, then the pixels of a failed load.
 */
#include "render/jpeg_image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// clang-format off: jpeglib needs stdio first
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include "core/file.h"
#include "core/system.h"
#include "render/image_size.h"

namespace FW51 {

namespace {

constexpr size_t kFileBufferSize = 4096;
// Limits libjpeg's own memory manager; the decoded pixels come from malloc and do not count
// towards it.
constexpr long kWorkingMemoryLimit = 16 * 1024 * 1024;

// The standard error manager, with messages sent to the trace output and fatal errors jumping
// back to the load or save.
struct TJpegError {
  // Has to stay the first member: JpegErrorExit casts the library's jpeg_error_mgr pointer back to
  // TJpegError.
  jpeg_error_mgr manager;
  jmp_buf jump;
};

void JpegOutputMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  TSystem::DebugOut(text);
}

// libjpeg requires that error_exit does not return. The jump runs no destructors on its way, so
// the callbacks and the code after setjmp must keep to plain locals.
[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  (*info->err->output_message)(info);
  longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1);
}

jpeg_error_mgr* InitError(TJpegError& error) {
  jpeg_error_mgr* manager = jpeg_std_error(&error.manager);
  manager->output_message = JpegOutputMessage;
  manager->error_exit = JpegErrorExit;
  return manager;
}

// The manager comes first so that info->src can be cast to this type. The struct and its buffer
// live in the decompressor's permanent pool and go away with it.
struct TJpegSource {
  jpeg_source_mgr manager;
  TFile* file;
  JOCTET* buffer;
  bool startOfFile;
};

void InitSource(j_decompress_ptr info) {
  reinterpret_cast<TJpegSource*>(info->src)->startOfFile = true;
}

// Returns TRUE whenever it returns, so the library does not suspend. An end of file before any
// data is a fatal error; later it is a warning, and a made-up end-of-image marker lets the decoder
// finish with what it has.
boolean FillInputBuffer(j_decompress_ptr info) {
  auto* source = reinterpret_cast<TJpegSource*>(info->src);
  int count = FileRead(source->file, source->buffer, kFileBufferSize);
  if (count <= 0) {
    if (source->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    count = 2;
  }
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = static_cast<size_t>(count);
  source->startOfFile = false;
  return TRUE;
}

// Example: to skip 5000 bytes with 1000 in the buffer, 4000 remain after the first pass, a refill
// brings 4096 and 96 stay unread. At the end of the file each refill supplies two bytes, so the
// loop still ends.
void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    FillInputBuffer(info);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

struct TJpegDestination {
  jpeg_destination_mgr manager;
  TFile* file;
  JOCTET* buffer;
};

void InitDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<TJpegDestination*>(info->dest);
  destination->manager.next_output_byte = destination->buffer;
  destination->manager.free_in_buffer = kFileBufferSize;
}

// By libjpeg's rules the whole buffer is written here, whatever free_in_buffer says;
// InitDestination then marks it empty again.
boolean EmptyOutputBuffer(j_compress_ptr info) {
  auto* destination = reinterpret_cast<TJpegDestination*>(info->dest);
  if (FileWrite(destination->file, destination->buffer, kFileBufferSize) !=
      static_cast<int>(kFileBufferSize)) {
    ERREXIT(info, JERR_FILE_WRITE);
  }
  InitDestination(info);
  return TRUE;
}

// Writes the part-filled last buffer: with 4000 bytes free, 4096 - 4000 = 96 are written.
void TermDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<TJpegDestination*>(info->dest);
  const size_t count = kFileBufferSize - destination->manager.free_in_buffer;
  if (count > 0 && FileWrite(destination->file, destination->buffer,
                             static_cast<unsigned>(count)) != static_cast<int>(count)) {
    ERREXIT(info, JERR_FILE_WRITE);
  }
}

// The state of one load or save, kept outside the function that calls setjmp so that it is
// still valid after a jump back.
struct TJpegLoad {
  const char* path = nullptr;
  jpeg_decompress_struct info{};
  TJpegError error{};
  TFile* file = nullptr;
  TColor32* pixels = nullptr;
  int width = 0;
  int height = 0;
};

struct TJpegSave {
  jpeg_compress_struct info{};
  TJpegError error{};
  TFile* file = nullptr;
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  int quality = 0;
};

bool Decode(TJpegLoad& job) {
  jpeg_decompress_struct& info = job.info;
  info.err = InitError(job.error);
  // Set before jpeg_create_decompress, which can already fail. job.pixels keeps its value across
  // the jump, so LoadJpeg can free it.
  if (setjmp(job.error.jump)) return false;
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kWorkingMemoryLimit;
  SetJpegFileSource(&info, job.file);
  jpeg_read_header(&info, TRUE);
  // jpeg_read_header chooses a default output format, so this has to come after it and before
  // jpeg_start_decompress.
  info.out_color_space = JCS_EXT_BGRA;
  // Checked before memory is taken for an image of this size.
  if (!CheckImageSize(job.path, info.image_width, info.image_height)) return false;
  jpeg_start_decompress(&info);
  const size_t rowBytes = static_cast<size_t>(info.output_width) * 4;
  job.pixels = static_cast<TColor32*>(std::malloc(rowBytes * info.output_height));
  if (!job.pixels) ERREXIT1(&info, JERR_OUT_OF_MEMORY, 0);
  auto* bytes = reinterpret_cast<JSAMPLE*>(job.pixels);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = bytes + rowBytes * info.output_scanline;
    // If no row came back, output_scanline would not advance and the loop would not end.
    if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&info);
  job.width = static_cast<int>(info.output_width);
  job.height = static_cast<int>(info.output_height);
  return true;
}

bool Encode(TJpegSave& job) {
  jpeg_compress_struct& info = job.info;
  info.err = InitError(job.error);
  if (setjmp(job.error.jump)) return false;
  jpeg_create_compress(&info);
  info.image_width = static_cast<JDIMENSION>(job.width);
  info.image_height = static_cast<JDIMENSION>(job.height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  // Needs in_color_space, and sets default tables that jpeg_set_quality then replaces, so the
  // order matters.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, job.quality, TRUE);
  SetJpegFileDestination(&info, job.file);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row =
        const_cast<JSAMPLE*>(job.pixels + static_cast<size_t>(job.stride) * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Flushes the rest through TermDestination, so a write error can still jump from here.
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

void SetJpegFileSource(jpeg_decompress_struct* decompressor, TFile* file) {
  // A second image on the same decompressor reuses the buffer. A source that is already set must
  // come from this function, since the cast below relies on it.
  if (!decompressor->src) {
    auto* source = static_cast<TJpegSource*>((*decompressor->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, sizeof(TJpegSource)));
    source->buffer = static_cast<JOCTET*>((*decompressor->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, kFileBufferSize));
    decompressor->src = &source->manager;
  }
  auto* source = reinterpret_cast<TJpegSource*>(decompressor->src);
  source->manager.init_source = InitSource;
  source->manager.fill_input_buffer = FillInputBuffer;
  source->manager.skip_input_data = SkipInputData;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = TermSource;
  // An empty buffer makes the library call FillInputBuffer for its first byte.
  source->manager.bytes_in_buffer = 0;
  source->manager.next_input_byte = nullptr;
  source->file = file;
}

void SetJpegFileDestination(jpeg_compress_struct* compressor, TFile* file) {
  if (!compressor->dest) {
    auto* destination = static_cast<TJpegDestination*>((*compressor->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(compressor), JPOOL_PERMANENT, sizeof(TJpegDestination)));
    destination->buffer = static_cast<JOCTET*>((*compressor->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(compressor), JPOOL_PERMANENT, kFileBufferSize));
    compressor->dest = &destination->manager;
  }
  auto* destination = reinterpret_cast<TJpegDestination*>(compressor->dest);
  destination->manager.init_destination = InitDestination;
  destination->manager.empty_output_buffer = EmptyOutputBuffer;
  destination->manager.term_destination = TermDestination;
  destination->file = file;
}

bool LoadJpeg(const char* path, TColor32** pixels, int* width, int* height) {
  if (!pixels || !width || !height) return false;
  TJpegLoad job;
  job.path = path;
  job.file = FileOpenCStr(path, kFileModeRead);
  if (!job.file) return false;
  const bool ok = Decode(job);
  // Needed after a failure too; it also releases the source manager and its buffer.
  jpeg_destroy_decompress(&job.info);
  FileClose(job.file);
  if (!ok) {
    std::free(job.pixels);
    return false;
  }
  *pixels = job.pixels;
  *width = job.width;
  *height = job.height;
  return true;
}

bool SaveJpeg(const char* path, float quality, int width, int height, int stride,
              const void* pixels) {
  // Widened to 64 bits because width * 4 can pass the range of int, as 600000000 * 4 does.
  if (!pixels || width <= 0 || height <= 0 || stride < int64_t{width} * 4) return false;
  // Out-of-range and NaN qualities are pinned so the conversion to int is defined.
  if (!(quality >= 0.0f)) quality = 0.0f;
  if (quality > 1.0f) quality = 1.0f;
  TJpegSave job;
  job.pixels = static_cast<const uint8_t*>(pixels);
  job.width = width;
  job.height = height;
  job.stride = stride;
  // Cut, not rounded: 0.755 gives 75.
  job.quality = static_cast<int>(quality * 100.0f);
  job.file = FileOpenCStr(path, kFileModeWrite);
  if (!job.file) return false;
  const bool ok = Encode(job);
  jpeg_destroy_compress(&job.info);
  FileClose(job.file);
  return ok;
}

void FreeJpegPixels(TColor32* pixels) { std::free(pixels); }

}  // namespace FW51
