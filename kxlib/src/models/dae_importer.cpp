// The import run, the document-wide settings and the sources (arrays and accessors) of the
// COLLADA importer. The element groups are in dae_importer_*.cpp.
#include "models/dae_importer.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

#include "core/format.h"
#include "core/system.h"
#include "models/3d_effect.h"
#include "models/dae_text.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skeleton.h"
#include "render/texture.h"
#include "sprites/animation.h"

namespace FW51 {

using namespace dae;

namespace {

// Trace puts the base name first and the message second, so every line names the document it came
// from.
constexpr const char* kTracePrefix = "Collada %1%: %2%";
constexpr const char* kOverValueCap =
    "%1% is not read: the document would hold more than %2% numbers";
constexpr const char* kOverObjectCap =
    "%1% is not built: the document would make more than %2% parts and bones";

// Selects in ReadArray which map of the store receives the values. Name and IDREF arrays share one
// kind, since both are kept as plain strings.
enum TArrayKind { kFloatArray, kIntArray, kNameArray };

constexpr size_t kMaxComponents = 16;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Accessors

template <class T>
bool TDaeAccessor<T>::IsSound() const {
  // An accessor that fails here must not be read as if it were complete: callers test IsSound
  // first and refuse the data otherwise. A null array, a count of zero and negative settings all
  // end here.
  if (!array || count <= 0 || stride < 1 || offset < 0) return false;
  int last = 0;
  for (int component : components) {
    if (component < 0) return false;
    last = std::max(last, component);
  }
  // The farthest value read is the last component of the last element. Offset 0, stride 3, count 4
  // and components 0 to 2 give 0 + 3 * 3 + 2 = 11, so the array needs at least 12 values. The sum
  // is made in 64 bits because a document can name a count and stride whose product overflows an
  // int. Without components only the first value of the last element is checked.
  const int64_t end = int64_t{offset} + int64_t{stride} * (int64_t{count} - 1) + int64_t{last};
  return end < static_cast<int64_t>(array->size());
}

template <class T>
T TDaeAccessor<T>::Get(int element, int component) const {
  // A component the accessor lacks gives T(), so a caller may ask for a third coordinate of
  // two-component data and get zero.
  if (!array || component < 0 || component >= static_cast<int>(components.size())) return T();
  const int64_t at = int64_t{offset} + int64_t{stride} * element + components[component];
  // This guards the array, not the count: an element past count that still falls inside the array
  // would return a neighbouring value, so callers keep their index below count.
  if (element < 0 || at < 0 || at >= static_cast<int64_t>(array->size())) return T();
  return (*array)[static_cast<size_t>(at)];
}

// The members are defined in this source file, so the instantiations other files link against have
// to be made here. A new value type needs its own line.
template struct TDaeAccessor<float>;
template struct TDaeAccessor<int>;
template struct TDaeAccessor<str>;

// ---------------------------------------------------------------------------------------------
// The import run

TDaeImporter::TDaeImporter(const str& baseName, const TiXmlElement* root, const str& textureFolder)
    : mBaseName(baseName), mTextureFolder(textureFolder), mRoot(root) {
  // The slash is kept when the folder is cut off: "models/robot" gives "models/textures", and a
  // base name without a slash gives just "textures".
  if (mTextureFolder.IsEmpty()) {
    const int slash = mBaseName.FindChar('/', str::kBackward);
    mTextureFolder = (slash >= 0 ? mBaseName.Mid(0, slash + 1) : str()) + "textures";
  }
  // One trailing slash is dropped so that a folder given with or without it ends up in the same
  // form. The emptiness test comes first because there is no last character to look at otherwise.
  if (!mTextureFolder.IsEmpty() && mTextureFolder.GetChar(-1) == '/') {
    mTextureFolder = mTextureFolder.Mid(0, mTextureFolder.Length() - 1);
  }

  // A unit that is no positive finite number would scale every length to nothing or NaN.
  float meter = 1.0f;
  const TiXmlElement* unit = Child(Child(mRoot, "asset"), "unit");
  if (unit && ReadNumberText(unit->Attribute("meter"), meter) && meter > 0.0f) mUnit = meter;
  // "up_axis" is read by no one: every document is used in its own axes.

  if (!mRoot) {
    mSuccess = false;
    return;
  }
  // The phase stands left of && so that it runs even after an earlier one failed, and so that
  // mSuccess is read only afterwards. That second point matters because ChargeValues and
  // ChargeObjects clear mSuccess while a phase is running.
  mSuccess = ImportGeometries() && mSuccess;
  mSuccess = ImportVisualScenes() && mSuccess;
  mSuccess = ImportAnimations() && mSuccess;
}

TDaeImporter::~TDaeImporter() = default;

void TDaeImporter::Trace(const str& text) const {
  TSystem::DebugOut(Format(kTracePrefix, mBaseName, text));
}

bool TDaeImporter::ChargeValues(int64_t values, const str& what) {
  // Comparing with what is left, rather than adding to a total, cannot overflow. A refused charge
  // takes nothing: with 10 left, a charge of 16 fails but a later one of 8 still fits. Charges are
  // not given back, so the cap counts all that was read, not what is held at one moment.
  if (values >= 0 && values <= mValuesLeft) {
    mValuesLeft -= values;
    return true;
  }
  Trace(Format(kOverValueCap, what, kMaxValues));
  mSuccess = false;
  return false;
}

bool TDaeImporter::ChargeObjects(int64_t objects, const str& what) {
  if (objects >= 0 && objects <= mObjectsLeft) {
    mObjectsLeft -= objects;
    return true;
  }
  Trace(Format(kOverObjectCap, what, kMaxObjects));
  mSuccess = false;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Sources

bool TDaeImporter::ReadSource(const TiXmlElement* source) {
  // Each kind of array is read even after another failed, since ReadArray stands left of &&. The
  // accessor comes last because it looks its array up in the store, and the order of the arrays
  // decides which one counts as read last.
  bool ok = true;
  if (const TiXmlElement* array = Child(source, "float_array")) {
    ok = ReadArray(array, kFloatArray) && ok;
  }
  if (const TiXmlElement* array = Child(source, "int_array")) {
    ok = ReadArray(array, kIntArray) && ok;
  }
  if (const TiXmlElement* array = Child(source, "Name_array")) {
    ok = ReadArray(array, kNameArray) && ok;
  }
  if (const TiXmlElement* array = Child(source, "IDREF_array")) {
    ok = ReadArray(array, kNameArray) && ok;
  }
  return ReadAccessor(source) && ok;
}

bool TDaeImporter::ReadArray(const TiXmlElement* element, int kind) {
  const str id = Attribute(element, "id");
  // All three pointers are cleared before one is set, which keeps at most one of them non-null.
  // They point into map nodes, which stay in place when later arrays are inserted.
  mStore.currentArrayId = id;
  mStore.currentInts = nullptr;
  mStore.currentFloats = nullptr;
  mStore.currentNames = nullptr;
  // A missing, unreadable or negative count becomes 0, so no later size or reserve can be
  // negative.
  const int64_t count = std::max(ParseIntText(element->Attribute("count"), 0), 0);
  const char* text = Text(element);
  TWords words(text);
  std::string_view word;

  switch (kind) {
    case kFloatArray: {
      auto [at, added] = mStore.floatArrays.try_emplace(id);
      mStore.currentFloats = &at->second;
      // The first array of an id wins. A repeated one is not read or charged again, but it still
      // becomes the current array. An array refused below leaves its entry empty, and accessors
      // over an empty array are not sound.
      if (!added) return true;
      // Only the numbers the text holds: a shorter array fails the accessors that need more.
      const int64_t held = CountWords(text, count);
      if (!ChargeValues(held, "float_array " + id)) return false;
      at->second.reserve(static_cast<size_t>(held));
      while (static_cast<int64_t>(at->second.size()) < held && words.Next(word)) {
        at->second.push_back(ParseFloat(word));
      }
      return true;
    }
    case kIntArray: {
      auto [at, added] = mStore.intArrays.try_emplace(id);
      mStore.currentInts = &at->second;
      if (!added) return true;
      // Integers are charged by the declared count, not by the words found, because the array is
      // padded with zeros to that size: count 4 with the text "7 8" gives 7 8 0 0. The charge has
      // to come before assign, or a huge count would allocate first.
      if (!ChargeValues(count, "int_array " + id)) return false;
      at->second.assign(static_cast<size_t>(count), 0);
      for (size_t i = 0; i < at->second.size() && words.Next(word); ++i) {
        at->second[i] = ParseInt(word);
      }
      return true;
    }
    default: {
      auto [at, added] = mStore.nameArrays.try_emplace(id);
      mStore.currentNames = &at->second;
      if (!added) return true;
      const int64_t held = CountWords(text, count);
      if (!ChargeValues(held, str(element->Value()) + " " + id)) return false;
      at->second.reserve(static_cast<size_t>(held));
      while (static_cast<int64_t>(at->second.size()) < held && words.Next(word)) {
        at->second.emplace_back(word.data(), static_cast<int>(word.size()));
      }
      // Names are not padded. A list shorter than its count answers false, though the names it
      // does hold stay in the store.
      return held == count;
    }
  }
}

template <class T>
TDaeAccessor<T> TDaeImporter::MakeAccessor(const std::vector<T>* array,
                                           const TiXmlElement* element) {
  TDaeAccessor<T> accessor;
  if (!array || !element) return accessor;
  accessor.array = array;
  accessor.count = ParseIntText(element->Attribute("count"), 0);
  accessor.stride = ParseIntText(element->Attribute("stride"), 0);
  accessor.offset = ParseIntText(element->Attribute("offset"), 0);
  // A missing stride and a stride of 0 both mean that the elements lie one value apart.
  if (accessor.stride == 0) accessor.stride = 1;
  // The null array marks the accessor as unusable, so IsSound answers false and Get returns T().
  if (accessor.count == 0) {
    accessor.array = nullptr;
    return accessor;
  }
  // The accessor keeps its array and count but gets no components. It is not sound, because even
  // its first value lies outside the array.
  if (array->empty()) return accessor;
  int position = 0;
  for (const TiXmlElement* param : TChildren(element, "param")) {
    const int size = GetTypeSize(Attribute(param, "type"));
    // Components past those of a matrix are never read.
    if (*Attribute(param, "name") != '\0') {
      for (int k = 0; k < size && accessor.components.size() < kMaxComponents; ++k) {
        accessor.components.push_back(position + k);
      }
    }
    position += size;
  }
  return accessor;
}

bool TDaeImporter::ReadAccessor(const TiXmlElement* source) {
  const str id = Attribute(source, "id");
  // The id is looked for in all three maps, so a source id has one accessor of one kind and the
  // first one read stays.
  if (mStore.floatAccessors.count(id) || mStore.intAccessors.count(id) ||
      mStore.nameAccessors.count(id)) {
    return true;
  }
  const TiXmlElement* element = Child(Child(source, "technique_common"), "accessor");
  // A source without an accessor is no error; its arrays are in the store all the same.
  if (!element) return true;
  const str arrayId = Reference(element->Attribute("source"));
  // Floats are tried before integers and names, which decides the case of one array id used for
  // several kinds. The accessor keeps a pointer to the array instead of a copy, so it must not
  // outlive the store.
  if (auto it = mStore.floatArrays.find(arrayId); it != mStore.floatArrays.end()) {
    mStore.floatAccessors[id] = MakeAccessor(&it->second, element);
    return true;
  }
  if (auto it = mStore.intArrays.find(arrayId); it != mStore.intArrays.end()) {
    mStore.intAccessors[id] = MakeAccessor(&it->second, element);
    return true;
  }
  if (auto it = mStore.nameArrays.find(arrayId); it != mStore.nameArrays.end()) {
    mStore.nameAccessors[id] = MakeAccessor(&it->second, element);
    return true;
  }
  if (!(arrayId == id)) return false;
  // An accessor named after its own source reads the array read last.
  if (mStore.currentFloats) {
    mStore.floatAccessors[id] = MakeAccessor<float>(mStore.currentFloats, element);
  } else if (mStore.currentInts) {
    mStore.intAccessors[id] = MakeAccessor<int>(mStore.currentInts, element);
  } else if (mStore.currentNames) {
    mStore.nameAccessors[id] = MakeAccessor<str>(mStore.currentNames, element);
  } else {
    return false;
  }
  return true;
}

const TDaeFloatAccessor* TDaeImporter::GetFloatAccessor(const TiXmlElement* input) const {
  auto it = mStore.floatAccessors.find(Reference(Attribute(input, "source")));
  // Null also covers a source that exists but holds integers or names. The pointer stays valid
  // while more sources are read, since inserting into a map does not move its entries.
  return it == mStore.floatAccessors.end() ? nullptr : &it->second;
}

const TDaeNameAccessor* TDaeImporter::GetNameAccessor(const TiXmlElement* input) const {
  auto it = mStore.nameAccessors.find(Reference(Attribute(input, "source")));
  return it == mStore.nameAccessors.end() ? nullptr : &it->second;
}

int TDaeImporter::GetTypeSize(const str& type) {
  // Built once on the first call. The keys must be in lower case because the type is lowered
  // before the lookup.
  static const std::unordered_map<std::string, int> kSizes = [] {
    std::unordered_map<std::string, int> sizes = {
        {"bool2", 2},    {"bool3", 3},     {"bool4", 4},    {"float2", 2},    {"float3", 3},
        {"float4", 4},   {"float2x2", 4},  {"float2x3", 6}, {"float2x4", 8},  {"float3x2", 6},
        {"float3x3", 9}, {"float3x4", 12}, {"float4x2", 8}, {"float4x3", 12}, {"float4x4", 16},
        {"float7", 7},   {"int2", 2},      {"int3", 3},     {"int4", 4},      {"int2x2", 4},
        {"int3x3", 9},   {"int4x4", 16}};
    for (const char* single : {"bool",
                               "datetime",
                               "float",
                               "int",
                               "morphmethodtype",
                               "name",
                               "ncname",
                               "nodetype",
                               "string",
                               "idref",
                               "token",
                               "uint",
                               "upaxistype",
                               "urifragmenttype",
                               "versiontype",
                               "fx_sampler_filter_common",
                               "fx_sampler_wrap_common",
                               "fx_surface_face_enum",
                               "fx_surface_type_enum",
                               "fx_opaque_enum",
                               "fx_surface_format_hint_channels_enum",
                               "fx_surface_format_hint_precision_enum",
                               "fx_surface_format_hint_range_enum",
                               "fx_surface_format_hint_option_enum"}) {
      sizes.emplace(single, 1);
    }
    return sizes;
  }();
  std::string lower(type.c_str());
  // The character goes through unsigned char because std::tolower is undefined for negative
  // values, which bytes above 127 can be where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto it = kSizes.find(lower);
  return it == kSizes.end() ? 1 : it->second;
}

// ---------------------------------------------------------------------------------------------
// Matrices and integer lists

namespace {

float& Element(TMat4& m, int index) {
  // The index counts row by row from 0 to 15: index 7 is row 1, member w, which is the y
  // translation.
  TVec4& row = m[index / 4];
  switch (index % 4) {
    case 0:
      return row.x;
    case 1:
      return row.y;
    case 2:
      return row.z;
    default:
      return row.w;
  }
}

void ScaleTranslation(TMat4& m, float scale) {
  // The translation sits in the fourth value of rows 0 to 2. Row 3 is left alone, so its usual 1
  // is not scaled.
  for (int r = 0; r < 3; ++r) m[r].w *= scale;
}

}  // namespace

TMat4 TDaeImporter::ReadMatrixText(const char* text, float scale) {
  TMat4 matrix = TMat4::Identity;
  TWords words(text);
  std::string_view word;
  for (int i = 0; i < 16 && words.Next(word); ++i) Element(matrix, i) = ParseFloat(word);
  // The scale is applied after all words are read, so it touches the translation alone and not the
  // rotation or scaling part.
  ScaleTranslation(matrix, scale);
  return matrix;
}

bool TDaeImporter::ReadAccessorMatrices(const TDaeFloatAccessor& accessor, float scale,
                                        std::vector<TMat4>& matrices) {
  // Cleared before any test, so a caller that gets false holds an empty list and not the matrices
  // of an earlier call.
  matrices.clear();
  // MakeAccessor leaves the components empty when no param has a name, so an unnamed float4x4 with
  // a stride of 16 ends up here. The accessor still has to be sound, but its numbers are not used.
  const bool identities = accessor.stride == 16 && accessor.components.empty();
  if (!accessor.IsSound() || (!identities && accessor.components.size() < 16)) return false;
  // Each matrix costs 16 values on top of those already charged for its source array. The product
  // is made in 64 bits and charged before the list is allocated.
  if (!ChargeValues(int64_t{accessor.count} * 16, "a source of matrices")) return false;
  matrices.assign(static_cast<size_t>(accessor.count), TMat4::Identity);
  if (identities) return true;
  for (int i = 0; i < accessor.count; ++i) {
    TMat4& m = matrices[static_cast<size_t>(i)];
    for (int k = 0; k < 16; ++k) Element(m, k) = accessor.Get(i, k);
    ScaleTranslation(m, scale);
  }
  return true;
}

bool TDaeImporter::ReadIntList(const TiXmlElement* element, int64_t count,
                               std::vector<int>& values) {
  values.clear();
  if (!element) return true;
  // A caller that knows the length passes it, and 0 falls back to the attribute. A negative count
  // gives an empty list and true.
  if (count == 0) count = std::max(ParseIntText(element->Attribute("count"), 0), 0);
  if (count <= 0) return true;
  if (!ChargeValues(count, "a list of " + str(element->Value()))) return false;
  // Every entry exists as 0 before the text is read, so the caller can index the whole list even
  // when the text is short: a count of 4 with "5 6" gives 5 6 0 0. Words beyond the count are
  // ignored.
  values.assign(static_cast<size_t>(count), 0);
  TWords words(Text(element));
  std::string_view word;
  for (size_t i = 0; i < values.size() && words.Next(word); ++i) values[i] = ParseInt(word);
  return true;
}

}  // namespace FW51
