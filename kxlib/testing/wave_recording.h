#pragma once
// What the audio device really plays, for tests: OpenAL Soft's wave back end writes the mix to a
// WAV file, which the test reads back and measures. OpenAL Soft reads its configuration once per
// process, so the playing runs in a fresh process of the same test program (RunTestInChild)
// that points OpenAL Soft at the configuration before its first device opens (UseWaveBackEnd).
#include <cstddef>
#include <string>
#include <vector>

namespace kxtest {

// Writes an OpenAL Soft configuration that sends the device's mix to the WAV file, mono, 16-bit,
// at the rate; false when it cannot be written.
bool WriteWaveConfig(const std::string& confPath, const std::string& wavPath, int rate);
// Points OpenAL Soft at the configuration; only a device opened after it, in a process that
// opened none before, records.
void UseWaveBackEnd(const std::string& confPath);

// Runs the tests the gtest filter names in a fresh process of this test program, with the
// environment variable set to the value there; true when the process ran and they passed.
bool RunTestInChild(const std::string& filter, const std::string& variable,
                    const std::string& value);

// The samples of a 16-bit or float WAV file, channels averaged, in [-1, 1]. A file still being
// written (its data size not yet filled in) is read to its end. False when it cannot be read.
bool ReadWav(const std::string& path, std::vector<float>& samples, int& rate);
// The samples the device has written to the file so far (0 before the file exists): the stream
// is buffered, so the device has played up to a fifth of a second more.
size_t WrittenSamples(const std::string& path);

// The root mean square of the samples [from, to), clipped to the samples there are; 0 for none.
float Rms(const std::vector<float>& samples, size_t from, size_t to);

}  // namespace kxtest
