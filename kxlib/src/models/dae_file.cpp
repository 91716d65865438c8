/*
 * Fills a container's four lists from a COLLADA document. DoLoad opens the file, checks its
 * length, parses it as XML and checks the root; a failure in these steps traces a line and leaves
 * the lists empty. The importer then builds the objects, which are copied into the lists and
 * registered even when the import succeeded only in part. The state set last tells the two cases
 * apart.
 */
#include "models/dae_file.h"

#include <string_view>

#include "core/file.h"
#include "core/format.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "models/dae_importer.h"
#include "models/list_walk.h"

namespace FW51 {
namespace {

constexpr const char* kCannotOpen = "ERROR: Collada File %s cannot be opened.";
constexpr const char* kTooLarge = "ERROR: Collada File %s has %d bytes, more than %d; not read.";
constexpr const char* kNoRoot = "ERROR: Collada File %s has no root element.";
constexpr const char* kNotCollada = "ERROR: Collada File %s missing 'COLLADA' element.";

template <class T>
void AppendAll(TKxLinkList<T>& from, TKxLinkList<T>& to) {
  // Copies the shared pointers, so the objects live on when the importer is destroyed at the end
  // of its block in DoLoad.
  ForEachItem(from, [&to](T& item) { to.PushBack(item); });
}

}  // namespace

TDaeFile::TDaeFile(const str& fileName) : TContainerFileImpl(fileName) {}

TDaeFile::~TDaeFile() = default;

// The function's own address serves as the id, as it differs from class to class.
const void* TDaeFile::ClassId() { return reinterpret_cast<const void*>(&TDaeFile::ClassId); }

const char* TDaeFile::GetClassName() const { return "TDaeFile"; }

bool TDaeFile::IsKindOf(const void* classId) const {
  return classId == ClassId() || TContainerFileImpl::IsKindOf(classId);
}

bool TDaeFile::IsA(const void* classId) const { return IsKindOf(classId); }

bool TDaeFile::DoLoad() {
  if (GetState() != kNotLoaded) return GetState() == kLoaded;
  const str& fileName = GetFileName();
  const str name = StripAssetParams(fileName);
  // A file read again replaces what the last read built.
  ClearObjects();
  auto fail = [this](const str& line) {
    if (!line.IsEmpty()) TSystem::DebugOut(line);
    SetState(kLoadFailed);
    return false;
  };

  TFile file;
  if (name.IsEmpty() || !file.Open(name, kFileModeRead)) return fail(Format(kCannotOpen, fileName));
  const int length = file.GetLength();
  if (length < 0 || static_cast<size_t>(length) > kMaxFileBytes) {
    return fail(Format(kTooLarge, fileName, length, static_cast<int>(kMaxFileBytes)));
  }
  TXmlDocument document;
  document.LoadFileByHandle(&file, TIXML_ENCODING_UTF8);
  file.Close();
  // A parse error counts as a missing root even when the root was read: an unclosed COLLADA
  // element gives kNoRoot.
  const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
  if (!root) return fail(Format(kNoRoot, fileName));
  if (std::string_view(root->Value()) != "COLLADA") return fail(Format(kNotCollada, fileName));

  const str base = GetBaseName();
  bool success = false;
  {
    // The root points into the document, which therefore has to outlive the importer.
    TDaeImporter importer(base, root, str());
    AppendAll(importer.GetCameras(), cameras);
    AppendAll(importer.GetModels(), models);
    AppendAll(importer.GetMeshes(), meshes);
    AppendAll(importer.GetAnimations(), animations);
    success = importer.GetSuccess();
  }
  RegisterObjects();
  SetState(success ? kLoaded : kLoadFailed);
  return success;
}

}  // namespace FW51
