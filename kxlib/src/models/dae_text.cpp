/*
 * Splits COLLADA text into words and turns words into numbers with std::from_chars, which ignores
 * the locale. The whole-text readers take the first word through TWords and pass it on, so
 * whitespace before a number is skipped there and not in ParseFloat or ParseInt.
 */
#include "models/dae_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace FW51::dae {

bool TWords::Next(std::string_view& word) {
  while (IsXmlSpace(*mAt)) ++mAt;
  if (*mAt == '\0') return false;
  const char* start = mAt;
  while (*mAt != '\0' && !IsXmlSpace(*mAt)) ++mAt;
  // The view points into the walked text, which must outlive the word.
  word = std::string_view(start, static_cast<size_t>(mAt - start));
  return true;
}

namespace {

// from_chars takes no leading plus sign.
std::string_view WithoutPlus(std::string_view word) {
  // "+-5" keeps its plus so that from_chars rejects it instead of reading -5.
  if (word.size() > 1 && word[0] == '+' && word[1] != '-') word.remove_prefix(1);
  return word;
}

}  // namespace

float ParseFloat(std::string_view word) {
  word = WithoutPlus(word);
  float value = 0.0f;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  (void)end;
  // Characters after the number are ignored, so "3abc" gives 3.
  return error == std::errc() ? value : 0.0f;
}

int ParseInt(std::string_view word) {
  word = WithoutPlus(word);
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

float ParseFloatText(const char* text, float fallback) {
  std::string_view word;
  if (!text || !TWords(text).Next(word)) return fallback;
  return ParseFloat(word);
}

int ParseIntText(const char* text, int fallback) {
  std::string_view word;
  if (!text || !TWords(text).Next(word)) return fallback;
  return ParseInt(word);
}

bool ReadNumberText(const char* text, float& value) {
  std::string_view word;
  if (!text || !TWords(text).Next(word)) return false;
  word = WithoutPlus(word);
  float read = 0.0f;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), read);
  // from_chars also accepts "inf" and "nan", hence the isfinite test; value is written only on
  // success, so the caller's default survives.
  if (error != std::errc() || end == word.data() || !std::isfinite(read)) return false;
  value = read;
  return true;
}

int64_t CountWords(const char* text, int64_t limit) {
  TWords words(text);
  std::string_view word;
  int64_t count = 0;
  while (count < limit && words.Next(word)) ++count;
  return count;
}

str Reference(const char* text) {
  const str whole(text ? text : "");
  return whole.IsEmpty() ? whole : whole.Mid(1);
}

}  // namespace FW51::dae
