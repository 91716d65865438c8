#pragma once
// Meshes: one vertex array of a single kind (lit: position, normal, texture coordinate; or
// coloured: position, packed colour, texture coordinate), 16-bit indices and one primitive,
// drawn in one call through the renderer with whatever effect is current.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/asset.h"
#include "core/str.h"
#include "render/vertex_set.h"

namespace FwProtoBuf {
class Mesh;
}

namespace FW51 {

class TMesh : public TAsset {
 public:
  explicit TMesh(const str& name);
  ~TMesh() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();
  bool DoLoad() override;

  // Draws the mesh through the renderer with the current effect and matrices.
  virtual void Draw() = 0;
  // The first index (null without indices) and their number.
  virtual const uint16_t* GetIndices() const = 0;
  virtual int GetIndexCount() const = 0;
  // The vertex array of that kind, or null when the mesh has the other kind.
  virtual const TNormalTexturedVertex* GetNormalTexturedVertices() = 0;
  virtual const TColorTexturedVertex* GetColorTexturedVertices() = 0;
  virtual int GetVertexCount() const = 0;
  // Renderer primitive kind (TRenderer::kPoints..kTriangleFan).
  virtual int GetPrimitive() const = 0;
  // Writes the mesh into a message; nothing for kinds that are not plain meshes.
  virtual void ToMessage(FwProtoBuf::Mesh* message) const;

  const str& GetName() const { return name; }

 protected:
  // Draws vertices of the lit or the coloured kind through the renderer, with indices when
  // there are any.
  static void DrawVertexArray(int primitive, bool lit, const void* vertices, int count,
                              const uint16_t* indices, int indexCount);

 private:
  str name;
};

class TMeshImpl : public TMesh {
 public:
  // Meshes of more vertices are refused by CreateFromMessage: 16-bit indices reach no further.
  static constexpr int kMaxVertices = 65536;

  // Lit vertices; normals that are all zero are completed from the triangles that use them.
  TMeshImpl(const str& name, std::vector<TNormalTexturedVertex> vertices,
            std::vector<uint16_t> indices, int primitive);
  TMeshImpl(const str& name, std::vector<TColorTexturedVertex> vertices,
            std::vector<uint16_t> indices, int primitive);
  ~TMeshImpl() override;

  // The mesh of a Mesh message, registered as "containerName<name>"; null (with a trace line
  // unless the message has no vertices) when no mesh can be made of it.
  static std::shared_ptr<TMesh> CreateFromMessage(const str& containerName,
                                                  const FwProtoBuf::Mesh& message);

  void Draw() override;
  const uint16_t* GetIndices() const override;
  int GetIndexCount() const override;
  const TNormalTexturedVertex* GetNormalTexturedVertices() override;
  const TColorTexturedVertex* GetColorTexturedVertices() override;
  int GetVertexCount() const override;
  int GetPrimitive() const override { return mPrimitive; }
  void ToMessage(FwProtoBuf::Mesh* message) const override;

 private:
  void CompleteNormals();

  int mPrimitive;
  bool mLit;
  std::vector<TNormalTexturedVertex> mNormalTextured;
  std::vector<TColorTexturedVertex> mColorTextured;
  std::vector<uint16_t> mIndices;
};

// The asset as a mesh, sharing its ownership; null for anything else.
std::shared_ptr<TMesh> AsMesh(const std::shared_ptr<TAsset>& asset);

}  // namespace FW51
