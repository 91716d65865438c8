// kxtal: writes and lists tile atlases.
//   kxtal <description.txt> <folder>   writes folder/coords.tal and copies the page images there
//   kxtal -l <coords.tal>              lists the index as the engine reads it
//
// The description is a text file, one statement per line ("#" starts a comment; page files are
// relative to the description's folder):
//   grid <rows> <columns>                 the cell grid of every tile (1 to 127 each)
//   page <file.png>                       a square PNG page; its edge is read from the file
//   tile <name> <width> <height>          a tile; rows x columns "cell" lines follow
//   cell <page> <x> <y> <w> <h> [<ox> <oy>]
//                                         the piece of the page (numbered from 0) that fills
//                                         the next cell, row by row, at (ox, oy) in the cell
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "render/tile_atlas.h"

namespace fs = std::filesystem;
using FW51::TTileAtlasIndex;
using FW51::TTileAtlasPiece;

namespace {

// Turns a text description into a binary atlas index, or prints such an index as text.
// TDescription does the first in two steps: Parse feeds each line through Statement to a handler
// that extends mIndex, then Write copies the pages and stores the index. Parse has to succeed
// before Write is called, as main ensures, so a faulty description creates no output. The handlers
// share mIndex, mPages and mCellsLeft, which makes statement order matter: grid before tiles,
// pages before the cells that use them.
constexpr const char* kUsage =
    "usage: kxtal <description.txt> <folder>\n"
    "       kxtal -l <coords.tal>\n";

// An empty file counts as read and gives empty bytes; the callers' own format checks have to deal
// with that.
bool ReadBytes(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  bytes = out.str();
  return static_cast<bool>(in);
}

// Needs at + 4 bytes present. The cast to uint8_t stops a byte of 0x80 or more from sign-extending
// over the higher bits. Bytes 00 00 01 00 give 256.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The width and height from a PNG's header; false when the file is not a PNG.
bool ReadPngSize(const std::string& bytes, uint32_t& width, uint32_t& height) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  // 24 bytes reach just past the height: signature 8, chunk length 4, "IHDR" 4, width 4, height 4.
  // Testing the size first keeps the reads below in range.
  if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    return false;
  }
  width = BigEndian32(bytes, 16);
  height = BigEndian32(bytes, 20);
  return true;
}

// The whole word must be a number: "12" passes, while "12x" leaves an 'x' behind and fails.
bool ParseLong(const std::string& word, long& value) {
  std::istringstream in(word);
  return (in >> value) && in.peek() == std::char_traits<char>::eof();
}

// Call this before narrowing to int16_t, since the cast itself would silently change a larger
// value.
bool FitsInt16(long value) {
  return value >= std::numeric_limits<int16_t>::min() &&
         value <= std::numeric_limits<int16_t>::max();
}

class TDescription {
 public:
  explicit TDescription(fs::path path) : mPath(std::move(path)) {}

  // Parses the description; false (with a message) on the first fault.
  bool Parse() {
    std::ifstream in(mPath);
    if (!in) return Fail("cannot read the description");
    std::string line;
    while (std::getline(in, line)) {
      ++mLine;
      // A '#' cuts the line even inside a name: "page a#b.png" asks for the file "a".
      if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
      std::istringstream words(line);
      std::string keyword;
      if (!(words >> keyword)) continue;
      if (!Statement(keyword, words)) return false;
      std::string rest;
      // Handlers take only the words they need, so leftovers surface here: "grid 2 3x" reads 2 and
      // 3, then fails on "x".
      if (words >> rest) return Fail("unexpected \"" + rest + "\"");
    }
    // Zero makes Fail leave out the line number, as the faults below belong to the whole
    // description.
    mLine = 0;
    if (mCellsLeft > 0) return Fail("tile \"" + mIndex.tileNames.back() + "\" lacks cells");
    if (mIndex.tileNames.empty()) return Fail("no tiles");
    std::string error;
    const std::string bytes = mIndex.Write();
    TTileAtlasIndex check;
    // Runs the serialized index through its own reader, so an index that reader rejects is
    // reported before anything is written.
    if (!check.Read(bytes.data(), bytes.size(), error)) return Fail("bad index: " + error);
    return true;
  }

  // Copies the pages first and the index last, so a failed copy returns before the index file is
  // opened.
  bool Write(const fs::path& folder) const {
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (size_t i = 0; i < mPages.size(); ++i) {
      const fs::path target = folder / mIndex.pageNames[i];
      // When the output folder already holds the source page itself, copy_file would report an
      // error for copying a file onto itself.
      if (fs::exists(target, ec) && fs::equivalent(mPages[i], target, ec)) continue;
      fs::copy_file(mPages[i], target, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        fprintf(stderr, "kxtal: cannot copy %s: %s\n", mPages[i].c_str(), ec.message().c_str());
        return false;
      }
    }
    const std::string bytes = mIndex.Write();
    std::ofstream out(folder / FW51::TTileAtlas::kIndexFile, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      fprintf(stderr, "kxtal: cannot write %s\n", (folder / FW51::TTileAtlas::kIndexFile).c_str());
      return false;
    }
    return true;
  }

 private:
  // Returns false in every case, so a caller can report and give up in one return statement.
  bool Fail(const std::string& message) {
    if (mLine > 0) {
      fprintf(stderr, "kxtal: %s:%d: %s\n", mPath.c_str(), mLine, message.c_str());
    } else {
      fprintf(stderr, "kxtal: %s: %s\n", mPath.c_str(), message.c_str());
    }
    return false;
  }

  bool Statement(const std::string& keyword, std::istringstream& words) {
    if (keyword == "grid") return Grid(words);
    if (keyword == "page") return Page(words);
    if (keyword == "tile") return Tile(words);
    if (keyword == "cell") return Cell(words);
    return Fail("unknown statement \"" + keyword + "\"");
  }

  bool Grid(std::istringstream& words) {
    long rows = 0;
    long columns = 0;
    if (!(words >> rows >> columns)) return Fail("grid needs rows and columns");
    // Each tile takes its cell count from the grid when it starts, so a later change would leave
    // earlier tiles with the wrong number of cells. Before the first tile, a repeated grid
    // replaces the earlier one.
    if (!mIndex.tileNames.empty()) return Fail("grid must come before the tiles");
    if (rows < 1 || rows > TTileAtlasIndex::kMaxGrid || columns < 1 ||
        columns > TTileAtlasIndex::kMaxGrid) {
      return Fail("rows and columns must be 1 to 127");
    }
    mIndex.rows = static_cast<int16_t>(rows);
    mIndex.columns = static_cast<int16_t>(columns);
    return true;
  }

  bool Page(std::istringstream& words) {
    std::string file;
    if (!(words >> file)) return Fail("page needs a file");
    // An absolute file name replaces the description's folder instead of being appended to it.
    const fs::path path = mPath.parent_path() / file;
    const std::string name = path.filename().string();
    if (name.size() >= TTileAtlasIndex::kNameBytes) return Fail("page name too long");
    std::string bytes;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadBytes(path, bytes)) return Fail("cannot read " + path.string());
    if (!ReadPngSize(bytes, width, height)) return Fail(path.string() + " is not a PNG");
    if (width != height) return Fail(path.string() + " is not square");
    // Sizes are stored as int16_t, so an edge of 32767 passes and 32768 is refused.
    if (width < 1 || !FitsInt16(static_cast<long>(width))) return Fail("bad page size");
    // Appended only after all checks, and together: entry i of each of these lists describes page
    // i, the number that cell statements use.
    mPages.push_back(path);
    mIndex.pageNames.push_back(name);
    mIndex.pageSizes.push_back(static_cast<int16_t>(width));
    mIndex.firstPageSizes.push_back(static_cast<int16_t>(width));
    return true;
  }

  bool Tile(std::istringstream& words) {
    std::string name;
    long width = 0;
    long height = 0;
    if (!(words >> name >> width >> height)) return Fail("tile needs a name, width and height");
    // Cells are stored in one running list, so a short tile would shift the cells of all tiles
    // after it. A count above zero also means a tile exists, which makes back() valid.
    if (mCellsLeft > 0) return Fail("tile \"" + mIndex.tileNames.back() + "\" lacks cells");
    if (name.size() >= TTileAtlasIndex::kNameBytes) return Fail("tile name too long");
    if (width < 0 || height < 0 || !FitsInt16(width) || !FitsInt16(height)) {
      return Fail("bad tile size");
    }
    mIndex.tileNames.push_back(name);
    mTileWidth = static_cast<int16_t>(width);
    mTileHeight = static_cast<int16_t>(height);
    // Cell counts this down to zero; with "grid 2 3" the tile needs 6 cell lines.
    mCellsLeft = mIndex.GetCellCount();
    return true;
  }

  bool Cell(std::istringstream& words) {
    if (mCellsLeft == 0) return Fail("cell outside a tile, or too many cells");
    long page = 0;
    long x = 0;
    long y = 0;
    long w = 0;
    long h = 0;
    if (!(words >> page >> x >> y >> w >> h)) return Fail("cell needs page, x, y, w and h");
    long ox = 0;
    long oy = 0;
    std::vector<std::string> offset;
    // Takes the rest of the line as text so that exactly none or two offset words can be told from
    // a wrong count: "cell 0 0 0 32 32 4" is refused. Without them the offset stays (0, 0).
    for (std::string word; words >> word;) offset.push_back(word);
    if (!offset.empty() &&
        (offset.size() != 2 || !ParseLong(offset[0], ox) || !ParseLong(offset[1], oy))) {
      return Fail("cell offset needs x and y");
    }
    if (page < 0 || page >= static_cast<long>(mPages.size())) return Fail("no such page");
    const long edge = mIndex.pageSizes[static_cast<size_t>(page)];
    // The far edge may touch the page's edge: on a 256 page, x 200 with w 56 passes and w 57
    // fails. A zero w or h is accepted.
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > edge || y + h > edge) {
      return Fail("the piece does not lie within its page");
    }
    if (!FitsInt16(ox) || !FitsInt16(oy)) return Fail("bad offset");
    TTileAtlasPiece piece;
    piece.x = static_cast<int16_t>(x);
    piece.y = static_cast<int16_t>(y);
    piece.width = static_cast<int16_t>(w);
    piece.height = static_cast<int16_t>(h);
    piece.offsetX = static_cast<int16_t>(ox);
    piece.offsetY = static_cast<int16_t>(oy);
    // Every piece carries its tile's size, which is where List gets it back from.
    piece.tileWidth = mTileWidth;
    piece.tileHeight = mTileHeight;
    piece.page = static_cast<int16_t>(page);
    // Must come before the push below: the current size is the index the new piece is about to
    // get, 0 for the first, 1 for the second.
    mIndex.cells.push_back(static_cast<int32_t>(mIndex.pieces.size()));
    mIndex.pieces.push_back(piece);
    --mCellsLeft;
    return true;
  }

  fs::path mPath;
  // Number of the line being parsed, counting blank and comment lines; 0 outside the line loop.
  int mLine = 0;
  TTileAtlasIndex mIndex;
  // Source paths for copying; the index itself keeps just the file names.
  std::vector<fs::path> mPages;
  int16_t mTileWidth = 0;
  int16_t mTileHeight = 0;
  // Cells the current tile still lacks; 0 before the first tile and between complete ones.
  int mCellsLeft = 0;
};

// Prints nearly the description's syntax, but page lines also carry the edge, which Parse would
// refuse as an unexpected word. Offsets are printed even when they are zero.
int List(const fs::path& path) {
  std::string bytes;
  if (!ReadBytes(path, bytes)) {
    fprintf(stderr, "kxtal: cannot read %s\n", path.c_str());
    return 1;
  }
  TTileAtlasIndex index;
  std::string error;
  if (!index.Read(bytes.data(), bytes.size(), error)) {
    fprintf(stderr, "kxtal: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  printf("grid %d %d\n", index.rows, index.columns);
  for (size_t i = 0; i < index.pageNames.size(); ++i) {
    printf("page %s %d\n", index.pageNames[i].c_str(), index.pageSizes[i]);
  }
  for (int tile = 0; tile < index.GetTileCount(); ++tile) {
    // The tile's size is read from the piece in its first cell, as Cell gives all pieces of a tile
    // the same size.
    const TTileAtlasPiece& first = index.GetPiece(tile, 0);
    printf("tile %s %d %d\n", index.tileNames[static_cast<size_t>(tile)].c_str(), first.tileWidth,
           first.tileHeight);
    for (int cell = 0; cell < index.GetCellCount(); ++cell) {
      const TTileAtlasPiece& p = index.GetPiece(tile, cell);
      printf("cell %d %d %d %d %d %d %d\n", p.page, p.x, p.y, p.width, p.height, p.offsetX,
             p.offsetY);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "-l") return List(argv[2]);
  if (argc != 3) {
    fputs(kUsage, stderr);
    return 2;
  }
  TDescription description(argv[1]);
  // Status 1 means a reported fault, 2 a wrong command line.
  if (!description.Parse()) return 1;
  return description.Write(argv[2]) ? 0 : 1;
}
