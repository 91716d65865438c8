// kxfontconv: writes the glyph outlines of a TrueType font as an engine vector font (.mvec).
//
//   kxfontconv [--codes <ranges>] [--cpp <file.cpp> <namespace::name>] <font.ttf> <out.mvec>
//
// --codes takes comma-separated code points or ranges ("0x20-0x7e,0xa0-0xff,8364"); without
// it a Latin set with common punctuation and symbols is written. Codes the font lacks are
// skipped. --cpp also writes the file's bytes as a C++ array <name> with its size in
// <name>Size, inside the namespace.
//
// The format: "MVC4", u16 glyph count, 6 zero bytes, 18-byte records (u32 code, i16 ink left,
// right, top, bottom, advance, u32 program offset) in ascending code order, then the programs.
// Units are 1/128 of a font unit, y down; one em is 64 font units. A program sets fill slot 1
// (the text colour), then moves, lines and quadratic curves, and ends with 8. TrueType
// outlines are quadratic already; cubic ones (CFF) are split into quadratics.
//
// The engine fills a glyph even-odd within each of its (at most two) layers, and draws the
// second layer above the first; TrueType fills nonzero. The two differ only where contours
// overlap, which in the fonts we read happens where the parts of a composite glyph meet (a
// letter and its cedilla or ogonek): such a glyph puts its first part in the first layer and
// the rest in the second.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kStoredUnitsPerEm = 8192.0;  // 64 font units of 128 steps

enum : uint8_t { kOpLayer = 1, kOpFillSlot = 2, kOpMove = 4, kOpLine = 5, kOpCurve = 6, kOpEnd = 8 };

// Size the two fill rules are compared at.
constexpr int kCheckPixels = 64;
// Coverage difference that counts a pixel as filled differently.
constexpr int kCheckTolerance = 64;

// Latin-1, Latin Extended-A, and the punctuation and symbols texts use.
constexpr const char* kDefaultCodes =
    "0x20-0x7e,0xa0-0x17f,0x192,0x218-0x21b,0x2c6-0x2c7,0x2d8-0x2dd,0x1e9e,"
    "0x2010-0x2015,0x2018-0x201e,0x2020-0x2022,0x2026,0x2030,0x2032-0x2033,0x2039-0x203a,"
    "0x2044,0x20ac,0x2116,0x2122,0x2190-0x2195,0x2212,0x2215,0x221e,0x2248,0x2260,"
    "0x2264-0x2265,0x25a0,0x25cf,0x2605-0x2606,0x2610-0x2612,0x2639-0x263a,0x2665,"
    "0x266a-0x266b,0x2713-0x2714,0x2717-0x2718,0xfffd";

struct TGlyph {
  uint32_t code = 0;
  int16_t inkLeft = 0, inkRight = 0, inkTop = 0, inkBottom = 0, advance = 0;
  std::vector<uint8_t> program;
};

struct TPoint {
  double x = 0.0;
  double y = 0.0;
};

// Builds one program from FreeType's outline walk.
class TProgramWriter {
 public:
  // secondLayer: the first contour of the second layer, 0 for one layer.
  TProgramWriter(double scale, int secondLayer) : mScale(scale), mSecondLayer(secondLayer) {}

  bool Decompose(FT_Outline* outline) {
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
      auto* w = static_cast<TProgramWriter*>(user);
      if (w->mSecondLayer > 0 && w->mContour++ == w->mSecondLayer) {
        w->mBytes.insert(w->mBytes.end(), {kOpLayer, kOpFillSlot, 1});
      }
      w->mCurrent = Point(to);
      w->Op(kOpMove, {w->mCurrent});
      return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
      auto* w = static_cast<TProgramWriter*>(user);
      w->mCurrent = Point(to);
      w->Op(kOpLine, {w->mCurrent});
      return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
      auto* w = static_cast<TProgramWriter*>(user);
      w->mCurrent = Point(to);
      w->Op(kOpCurve, {Point(control), w->mCurrent});
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to,
                        void* user) {
      auto* w = static_cast<TProgramWriter*>(user);
      w->Cubic(w->mCurrent, Point(c1), Point(c2), Point(to), 3);
      w->mCurrent = Point(to);
      return 0;
    };
    mBytes = {kOpFillSlot, 1};
    if (FT_Outline_Decompose(outline, &funcs, this) != 0) return false;
    mBytes.push_back(kOpEnd);
    return mInRange;
  }

  std::vector<uint8_t> TakeBytes() { return std::move(mBytes); }

 private:
  static TPoint Point(const FT_Vector* v) {
    return {static_cast<double>(v->x), static_cast<double>(v->y)};
  }

  // A cubic split in halves depth times, each half written as one quadratic.
  void Cubic(TPoint p0, TPoint c1, TPoint c2, TPoint p3, int depth) {
    auto mid = [](TPoint a, TPoint b) { return TPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    if (depth == 0) {
      TPoint control{(3 * (c1.x + c2.x) - p0.x - p3.x) / 4, (3 * (c1.y + c2.y) - p0.y - p3.y) / 4};
      Op(kOpCurve, {control, p3});
      return;
    }
    TPoint a = mid(p0, c1), b = mid(c1, c2), c = mid(c2, p3);
    TPoint ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
    Cubic(p0, a, ab, m, depth - 1);
    Cubic(m, bc, c, p3, depth - 1);
  }

  void Op(uint8_t op, std::initializer_list<TPoint> points) {
    mBytes.push_back(op);
    for (const TPoint& p : points) {
      Coordinate(p.x);
      Coordinate(-p.y);  // the format's y points down
    }
  }

  void Coordinate(double fontUnits) {
    long v = std::lround(fontUnits * mScale);
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) {
      mInRange = false;
      v = 0;
    }
    auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    mBytes.push_back(static_cast<uint8_t>(u & 0xFF));
    mBytes.push_back(static_cast<uint8_t>(u >> 8));
  }

  double mScale;
  int mSecondLayer;
  int mContour = 0;
  TPoint mCurrent;
  std::vector<uint8_t> mBytes;
  bool mInRange = true;
};

bool ParseCodes(const std::string& text, std::set<uint32_t>& codes) {
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item.empty()) continue;
    size_t dash = item.find('-');
    char* end = nullptr;
    unsigned long first = std::strtoul(item.c_str(), &end, 0);
    unsigned long last = first;
    if (dash != std::string::npos) {
      if (end != item.c_str() + dash) return false;
      last = std::strtoul(item.c_str() + dash + 1, &end, 0);
    }
    if (*end != '\0' || last < first || last > 0x10FFFF) return false;
    for (unsigned long c = first; c <= last; ++c) codes.insert(static_cast<uint32_t>(c));
  }
  return !codes.empty();
}

bool Stored(double fontUnits, double scale, int16_t& out) {
  long v = std::lround(fontUnits * scale);
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) {
    return false;
  }
  out = static_cast<int16_t>(v);
  return true;
}

// Whether filling the glyph nonzero and even-odd gives different pixels.
bool FillRulesDiffer(FT_Face face, FT_UInt index) {
  std::vector<unsigned char> fills[2];
  for (int evenOdd = 0; evenOdd < 2; ++evenOdd) {
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    if (evenOdd) face->glyph->outline.flags |= FT_OUTLINE_EVEN_ODD_FILL;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& b = face->glyph->bitmap;
    if (b.buffer) fills[evenOdd].assign(b.buffer, b.buffer + b.rows * std::abs(b.pitch));
  }
  for (size_t i = 0; i < fills[0].size() && i < fills[1].size(); ++i) {
    if (std::abs(fills[0][i] - fills[1][i]) > kCheckTolerance) return true;
  }
  return false;
}

// The first contour of the second layer: the contours after a composite glyph's first part
// when its parts overlap; 0 for one layer.
int SecondLayerStart(FT_Face face, FT_UInt index) {
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE || face->glyph->num_subglyphs < 2) {
    return 0;
  }
  FT_Int part = 0, x = 0, y = 0;
  FT_UInt flags = 0;
  FT_Matrix matrix;
  if (FT_Get_SubGlyph_Info(face->glyph, 0, &part, &flags, &x, &y, &matrix) != 0 ||
      !FillRulesDiffer(face, index) ||
      FT_Load_Glyph(face, static_cast<FT_UInt>(part), FT_LOAD_NO_SCALE) != 0) {
    return 0;
  }
  return face->glyph->outline.n_contours;
}

// False (with a message) when the glyph cannot be written; an absent glyph is not an error.
bool ConvertGlyph(FT_Face face, uint32_t code, double scale, std::vector<TGlyph>& glyphs) {
  FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0) return true;
  int secondLayer = SecondLayerStart(face, index);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    std::cerr << "kxfontconv: glyph U+" << std::hex << code << std::dec << " has no outline\n";
    return false;
  }
  TGlyph glyph;
  glyph.code = code;
  FT_Outline* outline = &face->glyph->outline;
  bool ok = Stored(static_cast<double>(face->glyph->metrics.horiAdvance), scale, glyph.advance);
  if (outline->n_contours > 0) {
    FT_BBox box;
    FT_Outline_Get_BBox(outline, &box);
    ok = ok && Stored(box.xMin, scale, glyph.inkLeft) && Stored(box.xMax, scale, glyph.inkRight) &&
         Stored(-box.yMax, scale, glyph.inkTop) && Stored(-box.yMin, scale, glyph.inkBottom);
    TProgramWriter writer(scale, secondLayer < outline->n_contours ? secondLayer : 0);
    ok = ok && writer.Decompose(outline);
    glyph.program = writer.TakeBytes();
  } else {
    glyph.program = {kOpEnd};  // no ink: the single end byte
  }
  if (!ok) {
    std::cerr << "kxfontconv: glyph U+" << std::hex << code << std::dec
              << " does not fit the format's 16-bit coordinates\n";
    return false;
  }
  glyphs.push_back(std::move(glyph));
  return true;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

std::vector<uint8_t> BuildFile(const std::vector<TGlyph>& glyphs) {
  std::vector<uint8_t> out = {'M', 'V', 'C', '4'};
  Put16(out, static_cast<uint16_t>(glyphs.size()));
  out.resize(out.size() + 6, 0);
  uint32_t offset = static_cast<uint32_t>(12 + 18 * glyphs.size());
  for (const TGlyph& g : glyphs) {
    Put32(out, g.code);
    for (int16_t v : {g.inkLeft, g.inkRight, g.inkTop, g.inkBottom, g.advance}) {
      Put16(out, static_cast<uint16_t>(v));
    }
    Put32(out, offset);
    offset += static_cast<uint32_t>(g.program.size());
  }
  for (const TGlyph& g : glyphs) out.insert(out.end(), g.program.begin(), g.program.end());
  return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteCpp(const std::string& path, const std::string& symbol, const std::string& source,
              const std::vector<uint8_t>& bytes) {
  size_t cut = symbol.rfind("::");
  std::string space = cut == std::string::npos ? "" : symbol.substr(0, cut);
  std::string name = cut == std::string::npos ? symbol : symbol.substr(cut + 2);
  std::ostringstream text;
  text << "// Generated by kxfontconv from " << source << ". Do not edit.\n"
       << "#include <cstddef>\n\n";
  if (!space.empty()) text << "namespace " << space << " {\n\n";
  text << "extern const unsigned char " << name << "[];\n"
       << "extern const std::size_t " << name << "Size;\n\n"
       << "const unsigned char " << name << "[" << bytes.size() << "] = {\n";
  for (size_t i = 0; i < bytes.size(); ++i) {
    text << (i % 16 == 0 ? "    " : "") << static_cast<int>(bytes[i]) << ","
         << (i % 16 == 15 || i + 1 == bytes.size() ? "\n" : "");
  }
  text << "};\n"
       << "const std::size_t " << name << "Size = sizeof(" << name << ");\n";
  if (!space.empty()) text << "\n}  // namespace " << space << "\n";
  std::ofstream out(path, std::ios::trunc);
  out << text.str();
  return static_cast<bool>(out);
}

int Usage() {
  std::cerr << "usage: kxfontconv [--codes <ranges>] [--cpp <file.cpp> <namespace::name>] "
               "<font.ttf> <out.mvec>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string codesText = kDefaultCodes;
  std::string cppPath, cppSymbol;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--codes" && i + 1 < argc) {
      codesText = argv[++i];
    } else if (arg == "--cpp" && i + 2 < argc) {
      cppPath = argv[++i];
      cppSymbol = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  std::set<uint32_t> codes;
  if (files.size() != 2) return Usage();
  if (!ParseCodes(codesText, codes)) {
    std::cerr << "kxfontconv: bad code list \"" << codesText << "\"\n";
    return 2;
  }

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::cerr << "kxfontconv: FreeType did not start\n";
    return 1;
  }
  int result = 0;
  std::vector<TGlyph> glyphs;
  if (FT_New_Face(library, files[0].c_str(), 0, &face) != 0 ||
      FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || face->units_per_EM == 0 ||
      FT_Set_Pixel_Sizes(face, 0, kCheckPixels) != 0) {
    std::cerr << "kxfontconv: " << files[0] << " is not a font with a Unicode character map\n";
    result = 1;
  } else {
    double scale = kStoredUnitsPerEm / face->units_per_EM;
    for (uint32_t code : codes) {
      if (!ConvertGlyph(face, code, scale, glyphs)) result = 1;
    }
    if (glyphs.empty() || glyphs.size() > 0xFFFF) {
      std::cerr << "kxfontconv: " << glyphs.size() << " glyphs; a font holds 1 to 65535\n";
      result = 1;
    }
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (result != 0) return result;

  std::vector<uint8_t> file = BuildFile(glyphs);
  if (!WriteBytes(files[1], file)) {
    std::cerr << "kxfontconv: cannot write " << files[1] << "\n";
    return 1;
  }
  if (!cppPath.empty() && !WriteCpp(cppPath, cppSymbol, files[0], file)) {
    std::cerr << "kxfontconv: cannot write " << cppPath << "\n";
    return 1;
  }
  std::cout << "kxfontconv: " << glyphs.size() << " glyphs, " << file.size() << " bytes\n";
  return 0;
}
