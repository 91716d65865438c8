/*
 * Reads and writes the binary index of a tile atlas and makes its tiles available by name. Loading
 * goes from the asset loader to DoLoad, which parses and checks the whole index and then builds
 * one descriptor per tile; each descriptor enters itself in a process-wide registry, and the atlas
 * is kept until exit. Lookups by image name go through that registry and need no atlas at hand.
 * The registry and the keeper each have their own mutex.
 */
#include "render/tile_atlas.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/format.h"
#include "core/system.h"
#include "render/tile_texture.h"

namespace FW51 {
namespace {

constexpr const char* kBadIndex = "TTileAtlas: %1% is not a valid tile atlas index: %2%";
constexpr const char* kUnreadableIndex = "TTileAtlas: %1% could not be read";

constexpr const char* kErrorShort = "the file ends early";
constexpr const char* kErrorNegativeCount = "a negative count";
constexpr const char* kErrorGrid = "rows and columns must be 1 to 127";
constexpr const char* kErrorCellPiece = "a cell names a piece that does not exist";
constexpr const char* kErrorPiecePage = "a piece names a page that does not exist";
constexpr const char* kErrorPageSize = "a page size below 1";
constexpr const char* kErrorName = "a name record without its terminating NUL";

constexpr const char* kTalExtension = "tal";
constexpr const char* kTalInName = ".tal";

// Little-endian reads that stop at the end of the data.
class TReader {
 public:
  TReader(const void* data, size_t size) : mBytes(static_cast<const uint8_t*>(data)), mSize(size) {}

  // The position never passes the size, so the subtraction cannot wrap, whereas adding a huge
  // count to the position could.
  bool Has(size_t count) const { return count <= mSize - mPos; }

  bool ReadInt16(int16_t& value) {
    if (!Has(2)) return false;
    // Bytes 0x34 0x12 give 0x1234; the cast restores the sign, so 0xFF 0xFF gives -1.
    value = static_cast<int16_t>(mBytes[mPos] | (mBytes[mPos + 1] << 8));
    mPos += 2;
    return true;
  }

  bool ReadInt32(int32_t& value) {
    if (!Has(4)) return false;
    // Widened to unsigned first, so that shifting the top byte by 24 does not run into the sign
    // bit of an int.
    const uint32_t u = static_cast<uint32_t>(mBytes[mPos]) |
                       static_cast<uint32_t>(mBytes[mPos + 1]) << 8 |
                       static_cast<uint32_t>(mBytes[mPos + 2]) << 16 |
                       static_cast<uint32_t>(mBytes[mPos + 3]) << 24;
    value = static_cast<int32_t>(u);
    mPos += 4;
    return true;
  }

  // A NUL-padded record; false when it is short or holds no NUL.
  bool ReadName(std::string& name, const char*& error) {
    if (!Has(TTileAtlasIndex::kNameBytes)) {
      error = kErrorShort;
      return false;
    }
    const char* record = reinterpret_cast<const char*>(mBytes + mPos);
    const void* nul = std::memchr(record, 0, TTileAtlasIndex::kNameBytes);
    if (!nul) {
      error = kErrorName;
      return false;
    }
    // Takes the bytes up to the first NUL; whatever follows it in the record is ignored.
    name.assign(record, static_cast<const char*>(nul));
    mPos += TTileAtlasIndex::kNameBytes;
    return true;
  }

  bool Skip(size_t count) {
    if (!Has(count)) return false;
    mPos += count;
    return true;
  }

 private:
  const uint8_t* mBytes;
  size_t mSize;
  size_t mPos = 0;
};

void PutInt16(std::string& out, int16_t value) {
  const auto u = static_cast<uint16_t>(value);
  out.push_back(static_cast<char>(u & 0xFF));
  out.push_back(static_cast<char>(u >> 8));
}

void PutInt32(std::string& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

// Cuts the name to one byte less than the record, so at least one NUL remains, which ReadName
// insists on.
void PutName(std::string& out, const std::string& name) {
  std::string record = name.substr(0, TTileAtlasIndex::kNameBytes - 1);
  record.resize(TTileAtlasIndex::kNameBytes, '\0');
  out += record;
}

// The tile registry: name -> weak descriptor. Entries are never removed.
struct TRegistry {
  std::mutex mutex;
  std::map<str, std::weak_ptr<TTileTextureDescriptor>> entries;
};

// Made on first use, so it does not depend on the order in which static objects are initialised.
TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

// Loaded atlases stay for the life of the process, so that their tiles can be found by name at
// any time (each atlas holds its tiles and each tile its atlas). At exit the keeper has every
// atlas drop its tiles, which ends those pairs.
struct TAtlasKeeper {
  std::mutex mutex;
  std::vector<std::shared_ptr<TTileAtlas>> atlases;

  ~TAtlasKeeper() {
    // The vector still holds a reference to each atlas here, so none is destroyed in the middle of
    // clearing its own list.
    for (const auto& atlas : atlases) atlas->ClearDescriptors();
  }

  void Keep(const std::shared_ptr<TTileAtlas>& atlas) {
    std::lock_guard lock(mutex);
    // An atlas that loads again is not entered twice.
    if (std::find(atlases.begin(), atlases.end(), atlas) == atlases.end()) atlases.push_back(atlas);
  }
};

TAtlasKeeper& Keeper() {
  static TAtlasKeeper keeper;
  return keeper;
}

// The name cut at its last "." (the whole name when it has none).
str CutAtLastDot(const str& name) {
  const int dot = name.FindChar('.', str::kBackward);
  return dot < 0 ? name : name.Mid(0, dot);
}

// The name cut at its first " " or "."; tile names end there.
str CutTileName(const std::string& record) {
  // When neither character occurs, end is npos and substr returns the whole record. "grass.png"
  // and "grass 01.png" both give "grass".
  const size_t end = record.find_first_of(" .");
  return str(record.substr(0, end).c_str());
}

}  // namespace

// TTileAtlasIndex

bool TTileAtlasIndex::Read(const void* data, size_t size, std::string& error) {
  // Everything is parsed into a local result that replaces this object only after the last check,
  // so a failed read leaves the object as it was and reports the reason in error.
  TReader reader(data, size);
  TTileAtlasIndex result;
  const char* why = kErrorShort;
  auto fail = [&](const char* reason) {
    error = reason;
    return false;
  };

  int16_t tileCount = 0;
  if (!reader.ReadInt16(tileCount) || !reader.ReadInt16(result.rows) ||
      !reader.ReadInt16(result.columns)) {
    return fail(kErrorShort);
  }
  if (tileCount < 0) return fail(kErrorNegativeCount);
  // Init narrows rows and columns to int8_t, which is why the grid stops at 127.
  if (result.rows < 1 || result.rows > kMaxGrid || result.columns < 1 ||
      result.columns > kMaxGrid) {
    return fail(kErrorGrid);
  }

  // Sizes are checked before anything is allocated, so a count cannot ask for more memory
  // than the file could describe.
  if (!reader.Has(static_cast<size_t>(tileCount) * kNameBytes)) return fail(kErrorShort);
  result.tileNames.resize(static_cast<size_t>(tileCount));
  for (std::string& name : result.tileNames) {
    if (!reader.ReadName(name, why)) return fail(why);
  }

  const size_t cellCount = static_cast<size_t>(tileCount) * result.GetCellCount();
  if (!reader.Has(cellCount * 4)) return fail(kErrorShort);
  result.cells.resize(cellCount);
  // The result of each read can be ignored because the size of the whole block was checked just
  // before.
  for (int32_t& cell : result.cells) reader.ReadInt32(cell);

  int16_t pageCount = 0;
  if (!reader.ReadInt16(pageCount)) return fail(kErrorShort);
  if (pageCount < 0) return fail(kErrorNegativeCount);
  const size_t pages = static_cast<size_t>(pageCount);
  // Two int16 values per page, 4 bytes together, and one name record.
  if (!reader.Has(pages * 4 + pages * kNameBytes)) return fail(kErrorShort);
  result.firstPageSizes.resize(pages);
  for (int16_t& value : result.firstPageSizes) reader.ReadInt16(value);
  result.pageSizes.resize(pages);
  for (int16_t& value : result.pageSizes) {
    // These sizes become divisors in Init, so zero must not get through. The first list of sizes
    // is kept but not range-checked.
    reader.ReadInt16(value);
    if (value < 1) return fail(kErrorPageSize);
  }
  result.pageNames.resize(pages);
  for (std::string& name : result.pageNames) {
    if (!reader.ReadName(name, why)) return fail(why);
  }

  int32_t pieceCount = 0;
  if (!reader.ReadInt32(pieceCount)) return fail(kErrorShort);
  if (pieceCount < 0) return fail(kErrorNegativeCount);
  if (!reader.Has(static_cast<size_t>(pieceCount) * kPieceBytes)) return fail(kErrorShort);
  result.pieces.resize(static_cast<size_t>(pieceCount));
  for (TTileAtlasPiece& piece : result.pieces) {
    // Read to step over the last two bytes of the piece and then dropped; Write puts a zero there.
    // A piece is read as one int32 and twelve int16 values, 28 bytes.
    int16_t unusedTail = 0;
    reader.ReadInt32(piece.unused);
    reader.ReadInt16(piece.x);
    reader.ReadInt16(piece.y);
    reader.ReadInt16(piece.tileWidth);
    reader.ReadInt16(piece.tileHeight);
    reader.ReadInt16(piece.extra[0]);
    reader.ReadInt16(piece.extra[1]);
    reader.ReadInt16(piece.offsetX);
    reader.ReadInt16(piece.offsetY);
    reader.ReadInt16(piece.width);
    reader.ReadInt16(piece.height);
    reader.ReadInt16(piece.page);
    reader.ReadInt16(unusedTail);
    // Lets Init and GetPagePath index the page lists without checking again.
    if (piece.page < 0 || piece.page >= pageCount) return fail(kErrorPiecePage);
  }
  // The trailer must be present but its contents are ignored, and data after it is not looked at.
  if (!reader.Skip(kTrailerBytes)) return fail(kErrorShort);

  // The cells come before the pieces in the file, so their range can be checked only now that the
  // piece count is known.
  for (int32_t cell : result.cells) {
    if (cell < 0 || cell >= pieceCount) return fail(kErrorCellPiece);
  }

  *this = std::move(result);
  return true;
}

// Emits the fields in the order Read takes them. For the result to be readable, the tile and page
// counts must fit an int16, cells must hold rows x columns entries per tile, and there must be a
// page size for each page name.
std::string TTileAtlasIndex::Write() const {
  std::string out;
  PutInt16(out, static_cast<int16_t>(tileNames.size()));
  PutInt16(out, rows);
  PutInt16(out, columns);
  for (const std::string& name : tileNames) PutName(out, name);
  for (int32_t cell : cells) PutInt32(out, cell);
  PutInt16(out, static_cast<int16_t>(pageNames.size()));
  for (size_t i = 0; i < pageNames.size(); ++i) {
    // An index filled in without the first list of sizes still gets one value per page, taken from
    // the second list.
    PutInt16(out, i < firstPageSizes.size() ? firstPageSizes[i] : pageSizes[i]);
  }
  for (int16_t value : pageSizes) PutInt16(out, value);
  for (const std::string& name : pageNames) PutName(out, name);
  PutInt32(out, static_cast<int32_t>(pieces.size()));
  for (const TTileAtlasPiece& piece : pieces) {
    // The order must match the reads in Read; the closing zero fills the unread tail of the piece.
    PutInt32(out, piece.unused);
    for (int16_t value :
         {piece.x, piece.y, piece.tileWidth, piece.tileHeight, piece.extra[0], piece.extra[1],
          piece.offsetX, piece.offsetY, piece.width, piece.height, piece.page, int16_t{0}}) {
      PutInt16(out, value);
    }
  }
  out.append(kTrailerBytes, '\0');
  return out;
}

// TTileTextureDescriptor

void TTileTextureDescriptor::Init(const std::shared_ptr<TTileAtlas>& owner,
                                  const TTileAtlasIndex& index, int tile, const str& tileName) {
  // The descriptor holds its atlas and the atlas holds the descriptor, so the two keep each other
  // alive until ClearDescriptors.
  atlas = owner;
  rows = static_cast<int8_t>(index.rows);
  columns = static_cast<int8_t>(index.columns);
  name = tileName;
  {
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // The descriptor must already be owned by a shared_ptr, or the weak reference stored is empty
    // and the name finds nothing. A tile of the same name loaded later replaces the entry.
    registry.entries[name] = weak_from_this();
  }

  // At most 127 x 127 = 16129, which fits an int16.
  cellCount = static_cast<int16_t>(index.GetCellCount());
  cells.assign(static_cast<size_t>(cellCount), TCell{});
  for (int i = 0; i < cellCount; ++i) {
    const TTileAtlasPiece& piece = index.GetPiece(tile, i);
    // Read checked every page size to be at least 1.
    const float scale = 1.0f / static_cast<float>(index.pageSizes[static_cast<size_t>(piece.page)]);
    TCell& cell = cells[static_cast<size_t>(i)];
    cell.page = piece.page;
    // Pixel positions become fractions of the page, with one page size serving both axes. A piece
    // at x 64 with width 32 on a page of 256 gets left 0.25 and right 0.375.
    cell.left = static_cast<float>(piece.x) * scale;
    cell.right = static_cast<float>(piece.x + piece.width) * scale;
    cell.top = static_cast<float>(piece.y) * scale;
    cell.bottom = static_cast<float>(piece.y + piece.height) * scale;
    cell.extra = piece.extra;
    cell.width = piece.width;
    cell.height = piece.height;
    cell.offsetX = piece.offsetX;
    cell.offsetY = piece.offsetY;
    // Written for every cell, so the size that remains is the one in the last cell's piece.
    width = piece.tileWidth;
    height = piece.tileHeight;
  }
}

// The extension is cut off before the lookup. An entry whose descriptor is gone yields null from
// lock, the same answer as an unknown name.
std::shared_ptr<TTileTextureDescriptor> TTileTextureDescriptor::FindByName(const str& imageName) {
  const str key = CutAtLastDot(imageName);
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const auto it = registry.entries.find(key);
  return it == registry.entries.end() ? nullptr : it->second.lock();
}

std::shared_ptr<TTileTexture> TTileTextureDescriptor::GetTileTexture() {
  // Only a weak reference is kept, so the texture is shared while someone uses it and made anew
  // after the last user lets go.
  if (std::shared_ptr<TTileTexture> live = tileTexture.lock()) return live;
  std::shared_ptr<TTileTexture> made = TTileTexture::Get(name, shared_from_this(), false);
  tileTexture = made;
  return made;
}

str TTileTextureDescriptor::GetPagePath(int cell) const {
  // A descriptor without an atlas and a cell outside the grid both give an empty path.
  if (!atlas || cell < 0 || cell >= cellCount) return str();
  const auto page = static_cast<size_t>(cells[static_cast<size_t>(cell)].page);
  return atlas->GetFilePath(atlas->GetIndex().pageNames[page].c_str());
}

// TTileAtlas

TTileAtlas::TTileAtlas(const str& folder_) : folder(folder_) {}

TTileAtlas::~TTileAtlas() = default;

// Ends the mutual ownership of atlas and tiles. A descriptor that someone else still holds
// survives, and keeps its atlas alive.
void TTileAtlas::ClearDescriptors() { descriptors.clear(); }

// The function's own address serves as the id, being unique within the program.
const void* TTileAtlas::ClassId() { return reinterpret_cast<const void*>(&TTileAtlas::ClassId); }

const char* TTileAtlas::GetClassName() const { return "TTileAtlas"; }

bool TTileAtlas::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAsset::IsKindOf(classId);
}

bool TTileAtlas::IsA(const void* classId) const { return IsKindOf(classId); }

str TTileAtlas::GetFilePath(const str& fileName) const {
  // A folder taken from a ".tal" name already ends in "/".
  const bool endsInSlash = !folder.IsEmpty() && folder.GetChar(-1) == '/';
  return endsInSlash ? folder + fileName : folder + "/" + fileName;
}

// A missing index file fails silently, while an unreadable or invalid one is reported. The index
// and descriptors are replaced only after a successful parse, so a failed reload keeps the earlier
// ones.
bool TTileAtlas::DoLoad() {
  const str path = GetFilePath(kIndexFile);
  if (!FileExists(path)) return false;

  TFile file;
  std::string bytes;
  if (file.Open(path, kFileModeRead)) {
    bytes.resize(static_cast<size_t>(std::max(0, file.GetLength())));
    // Shrinks the buffer to the bytes actually read, so a short read is seen by the parser as data
    // that ends early; a negative result counts as none.
    bytes.resize(static_cast<size_t>(std::max(0, file.Read(bytes.data(), bytes.size()))));
  }
  if (!file.IsOpen()) {
    TSystem::DebugOut(Format(kUnreadableIndex, path));
    return false;
  }
  file.Close();

  TTileAtlasIndex read;
  std::string error;
  if (!read.Read(bytes.data(), bytes.size(), error)) {
    TSystem::DebugOut(Format(kBadIndex, path, error.c_str()));
    return false;
  }
  index = std::move(read);

  descriptors.clear();
  // Needs the atlas to be owned by a shared_ptr, as it is when made through Load.
  const auto self = std::static_pointer_cast<TTileAtlas>(shared_from_this());
  for (int tile = 0; tile < index.GetTileCount(); ++tile) {
    auto descriptor = std::make_shared<TTileTextureDescriptor>();
    descriptor->Init(self, index, tile, CutTileName(index.tileNames[static_cast<size_t>(tile)]));
    descriptors.push_back(std::move(descriptor));
  }
  Keeper().Keep(self);
  SetState(kLoaded);
  return true;
}

std::shared_ptr<TAsset> TTileAtlas::Load(const str& name) {
  str folder = name;
  const int slash = name.FindChar('/', str::kBackward);
  // "maps/town.tal" becomes "maps/", slash included, so it is the folder that names the atlas and
  // serves as the cache key. A name without ".tal" is used as the folder unchanged.
  if (name.Find(kTalInName) >= 0 && slash > 0) folder = name.Mid(0, slash + 1);

  TAssetManager* manager = TAssetManager::GetInstance();
  if (manager) {
    if (std::shared_ptr<TAsset> cached = manager->GetAsset(folder)) return cached;
  }
  auto atlas = std::make_shared<TTileAtlas>(folder);
  if (manager) manager->AddAsset(folder, atlas, false);
  // The static Load of this class hides the inherited one, hence the qualified call. Its result is
  // not passed on: the atlas is returned even when loading failed, so callers must ask IsLoaded.
  if (!atlas->IsLoaded()) atlas->TAsset::Load();
  return atlas;
}

// Has to run before the asset manager can open ".tal" names; the extension is registered without
// its dot.
void TTileAtlas::RegisterAssetLoader() {
  TAssetManager::RegisterLoader(kTalExtension, &TTileAtlas::Load);
}

}  // namespace FW51
