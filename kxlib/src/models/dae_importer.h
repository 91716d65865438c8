#pragma once
// The COLLADA importer: turns one parsed COLLADA document into engine objects (meshes, skinned
// meshes, models with skeletons, skeletal animations, effects and textures). The whole import
// runs in the constructor; the four lists are then taken over by the container.
//
// Documents are outside data: every array, accessor, index, influence and key is bounds-checked
// before it is read, and the numbers a document may make the importer hold are capped. A group,
// skin or channel whose data does not add up builds nothing, traces a line and makes the import
// answer false; everything else of the document is still imported.
#include <tinyxml.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/kx_link_list.h"
#include "core/matrix.h"
#include "core/str.h"
#include "models/skeletal_animation.h"

namespace FW51 {

class T3dEffect;
class TAnimation;
class TCamera;
class TMesh;
class TModel;
class TSkeleton;
class TBone;
class TTexture;

// A view of a source's array as elements of `stride` values starting at `offset`, of which the
// named components are read.
template <class T>
struct TDaeAccessor {
  // Null when the accessor is unusable.
  const std::vector<T>* array = nullptr;
  int count = 0;
  int offset = 0;
  int stride = 1;
  // Position within an element of each named component, in order (the first 16).
  std::vector<int> components;

  // True when every component of every element lies inside the array.
  bool IsSound() const;
  // Component k of element i, or T() for a component the accessor lacks. The element must be
  // below count of a sound accessor.
  T Get(int element, int component) const;
};

using TDaeFloatAccessor = TDaeAccessor<float>;
using TDaeIntAccessor = TDaeAccessor<int>;
using TDaeNameAccessor = TDaeAccessor<str>;

// The arrays and accessors of the sources read so far.
struct TDaeSourceStore {
  std::map<str, std::vector<int>> intArrays;
  std::map<str, std::vector<float>> floatArrays;
  std::map<str, std::vector<str>> nameArrays;
  std::map<str, TDaeFloatAccessor> floatAccessors;
  std::map<str, TDaeIntAccessor> intAccessors;
  std::map<str, TDaeNameAccessor> nameAccessors;
  // The array read last; exactly one of the three pointers is set once any array was read.
  str currentArrayId;
  std::vector<int>* currentInts = nullptr;
  std::vector<float>* currentFloats = nullptr;
  std::vector<str>* currentNames = nullptr;
};

// A mesh of the document with what binds it: the material symbol (the bound material's id once
// a node instances it), the skeleton root node id (empty for plain geometry) and the id of the
// node that instances it.
struct TDaeMeshPart {
  std::shared_ptr<TMesh> mesh;
  str material;
  str skeleton;
  str node;
};

// A "sampler2D" of an effect: its texture and the engine's filter and wrap codes.
struct TDaeSampler {
  std::shared_ptr<TTexture> texture;
  int filter = 0;
  int wrapS = 0;
  int wrapT = 0;
};

class TDaeImporter {
 public:
  using TCameras = TKxLinkList<std::shared_ptr<TCamera>>;
  using TMeshes = TKxLinkList<std::shared_ptr<TMesh>>;
  using TAnimations = TKxLinkList<std::shared_ptr<TAnimation>>;
  using TModels = TKxLinkList<std::shared_ptr<TModel>>;
  using TParts = std::vector<TDaeMeshPart>;

  // Numbers (array values, index and influence lists, matrix values) one import may hold in
  // all; beyond it an array or list is refused.
  static constexpr int64_t kMaxValues = int64_t{1} << 24;
  // Parts and bone copies one import may make in all (instances and models multiply them).
  static constexpr int64_t kMaxObjects = int64_t{1} << 18;
  // Distinct vertices of one mesh: its indices are 16-bit.
  static constexpr int kMaxVertices = 65536;

  // Runs the whole import of the document under root (its "COLLADA" element). baseName is the
  // container's registration prefix; an empty textureFolder means baseName's folder followed
  // by "textures".
  TDaeImporter(const str& baseName, const TiXmlElement* root, const str& textureFolder);
  ~TDaeImporter();
  TDaeImporter(const TDaeImporter&) = delete;
  TDaeImporter& operator=(const TDaeImporter&) = delete;

  // False when any phase failed; what was built stays in the lists.
  bool GetSuccess() const { return mSuccess; }
  TCameras& GetCameras() { return mCameras; }
  TMeshes& GetMeshes() { return mMeshes; }
  TAnimations& GetAnimations() { return mAnimations; }
  TModels& GetModels() { return mModels; }
  float GetUnit() const { return mUnit; }
  const str& GetTextureFolder() const { return mTextureFolder; }
  const TDaeSourceStore& GetSourceStore() const { return mStore; }
  const std::map<str, std::shared_ptr<TTexture>>& GetTextures() const { return mTextures; }
  const std::map<str, TDaeSampler>& GetSamplers() const { return mSamplers; }

  // Reads a "source" element's arrays and accessor into the store; false when a name array is
  // shorter than its count, an array is refused or the accessor names no array.
  bool ReadSource(const TiXmlElement* source);
  // The float (or name) accessor of the source an "input" element names; null when none.
  const TDaeFloatAccessor* GetFloatAccessor(const TiXmlElement* input) const;
  const TDaeNameAccessor* GetNameAccessor(const TiXmlElement* input) const;

  // Values of a COLLADA value type ("float4x4" 16); case-insensitive; unknown types count 1.
  static int GetTypeSize(const str& type);
  // A 4x4 matrix written row by row (numbers separated by any whitespace), with the fourth
  // value of rows 0-2 times scale. Numbers the text lacks keep the identity's values.
  static TMat4 ReadMatrixText(const char* text, float scale);
  // One matrix per element of the accessor, rows in order, translations times scale: identity
  // matrices for a stride of 16 without components. False, and nothing read, when the accessor
  // is not sound, has fewer than 16 components (and is not that case) or the matrices would
  // pass the value cap.
  bool ReadAccessorMatrices(const TDaeFloatAccessor& accessor, float scale,
                            std::vector<TMat4>& matrices);
  // Every integer of the element's text, cut or padded with zeros to count values (count 0: the
  // element's own "count" attribute). False when the list would pass the value cap.
  bool ReadIntList(const TiXmlElement* element, int64_t count, std::vector<int>& values);

  // The effect of a material id (reading the image, effect and material libraries on first
  // use); null when none.
  std::shared_ptr<T3dEffect> GetMaterialEffect(const str& materialId);
  // Appends the parts of a controller with their skeleton set (reading the controller on first
  // use); false when no controller of that id gives parts.
  bool GetControllerParts(const str& controllerId, const str& skeletonRoot, TParts& target);
  // The skeleton rooted at the node of that id (cached); false only for a cached empty entry.
  // No node of that id, or a root without an id, gives no skeleton.
  bool FindSkeleton(const str& rootId, std::shared_ptr<TSkeleton>& skeleton);

 private:
  // Takes from what is left below the caps; when the charge does not fit: a trace line naming
  // what is refused, a failed import and false.
  bool ChargeValues(int64_t values, const str& what);
  bool ChargeObjects(int64_t objects, const str& what);
  // Traces "Collada <base>: <text>".
  void Trace(const str& text) const;

  // Sources.
  bool ReadArray(const TiXmlElement* array, int kind);
  bool ReadAccessor(const TiXmlElement* source);
  template <class T>
  static TDaeAccessor<T> MakeAccessor(const std::vector<T>* array, const TiXmlElement* accessor);

  // Geometries.
  bool ImportGeometries();
  bool ImportMesh(const str& geometryId, const TiXmlElement* mesh);
  struct TGroupInputs;
  bool ImportGroup(const str& geometryId, const TiXmlElement* group, int primitive,
                   const TDaeFloatAccessor* positions);
  bool BuildGroupMesh(const str& geometryId, const TGroupInputs& inputs,
                      const std::vector<int>& indices, int primitive);
  // Registers a mesh under the name, followed by "_" as often as a live asset already has it.
  void RegisterUnique(const str& name, const std::shared_ptr<TMesh>& mesh);

  // Images, effects, materials.
  void LoadMaterialLibraries();
  void ReadImage(const TiXmlElement* image);
  void ReadEffect(const TiXmlElement* effect);
  void ReadMaterial(const TiXmlElement* material);

  // Visual scenes and skeletons.
  bool ImportVisualScenes();
  bool CollectVisualScene(const TiXmlElement* scene);
  str FindSkeletonRoot(const TiXmlElement* scene) const;
  bool CollectNode(const TiXmlElement* node, const str& skeletonRoot, TParts& target);
  void AddInstanceParts(const TiXmlElement* instance, const str& nodeId, const str& skeleton,
                        TParts& target);
  bool MakeModel(const str& sceneId);
  const TiXmlElement* FindNode(const str& id) const;
  void ReadBoneTree(std::vector<TBone>& bones, const TiXmlElement* node, int parentIndex);

  // Skin controllers.
  bool ReadController(const TiXmlElement* controller);
  bool ReadSkin(const str& controllerId, const TiXmlElement* skin, const TDaeMeshPart& part);
  struct TSkinData;
  bool BuildSkinMesh(const str& controllerId, const TSkinData& data, const TDaeMeshPart& part);

  // Animations.
  bool ImportAnimations();
  bool ReadAnimation(const TiXmlElement* animation,
                     std::vector<TSkeletalAnimation::TChannel>& channels, float& latestTime);

  TCameras mCameras;
  TMeshes mMeshes;
  TAnimations mAnimations;
  TModels mModels;
  bool mSuccess = true;
  TDaeSourceStore mStore;
  str mBaseName;
  str mTextureFolder;
  float mUnit = 1.0f;
  const TiXmlElement* mRoot;
  std::map<str, std::shared_ptr<TTexture>> mTextures;
  std::map<str, std::shared_ptr<T3dEffect>> mEffects;
  std::map<str, std::shared_ptr<TSkeleton>> mSkeletons;
  // Root ids that gave no skeleton, so they are not searched again.
  std::set<str> mNoSkeleton;
  // Per mesh, the mesh's vertices built from each document position.
  std::map<std::shared_ptr<TMesh>, std::map<int, std::vector<int>>> mVertexOrigins;
  std::map<str, TParts> mSceneParts;
  std::map<str, TParts> mGeometryParts;
  std::map<str, TParts> mControllerParts;
  // Controllers read once, with the answer of that read.
  std::map<str, bool> mControllersRead;
  std::map<str, TDaeSampler> mSamplers;
  // Per name meshes were registered under, the last name taken.
  std::map<str, str> mUniqueNames;
  bool mMaterialsLoaded = false;
  int64_t mValuesLeft = kMaxValues;
  int64_t mObjectsLeft = kMaxObjects;
};

}  // namespace FW51
