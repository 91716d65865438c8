// CPU skinning: TSkinMesh::Skin of 1,000, 10,000 and 100,000 lit vertices, four influences
// each, over a skeleton of 32 posed bones, against copying the same vertices (the least a
// skinning pass must do). Reports vertices per second of both and their ratio, and the memory
// allocations per skin after the first one (there should be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "models/mesh.h"
#include "models/skeleton.h"
#include "models/skin_mesh.h"

namespace {

// Times TSkinMesh::Skin against a memcpy of the same generated vertices and counts heap use
// through a replaced global operator new, which adds to this counter. Vertices feeds both
// benchmarks, while Skeleton and Skin build a rig and a mesh that share the bone names b0 to b31.
// Each benchmark reports its items, TRatioReporter stores the resulting rates by vertex count, and
// main prints the ratios once all runs have ended.
std::atomic<long> gAllocations{0};

constexpr int kBones = 32;

using FW51::TBone;
using FW51::TMat4;
using FW51::TNormalTexturedVertex;
using FW51::TQuat;
using FW51::TSkeleton;
using FW51::TSkinMesh;
using FW51::TVec3;

std::vector<TNormalTexturedVertex> Vertices(int count) {
  std::vector<TNormalTexturedVertex> vertices(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float a = static_cast<float>(i) * 0.01f;
    // The constant z of 0.5 keeps the vector from having zero length, so Normalize can divide by
    // it.
    TVec3 n(std::cos(a), std::sin(a * 0.7f), 0.5f);
    n.Normalize();
    vertices[i] = {std::sin(a) * 2, std::cos(a * 1.3f), static_cast<float>(i % 97) * 0.01f,
                   n.x, n.y, n.z, 0, 0};
  }
  return vertices;
}

// A chain of 32 bones, each turned a little about its own axis and moved along y.
std::shared_ptr<TSkeleton> Skeleton() {
  std::vector<TBone> bones;
  for (int b = 0; b < kBones; ++b) {
    // b - 1 is the parent's index: -1 makes b0 the root, and b31 hangs from 30.
    bones.emplace_back(FW51::str::Format("b%d", b).c_str(), FW51::str::Format("b%d", b).c_str(),
                       b - 1, FW51::BoneMatrix(TQuat::Identity, {0, 0.1f, 0}));
  }
  auto skeleton = std::make_shared<TSkeleton>("Rig", std::move(bones));
  for (int b = 0; b < kBones; ++b) {
    // A quaternion holds the half angle, so b0 turns by 0.04 radians and b31 by 1.28. The axis
    // (0.6, 0.8, 0) has length 1, which keeps the quaternion a unit one.
    const float half = 0.02f * static_cast<float>(b + 1);
    TQuat turn(std::sin(half) * 0.6f, std::sin(half) * 0.8f, 0, std::cos(half));
    skeleton->GetBones()[b].SetPose(turn, {0, 0.1f, 0.01f}, {1, 1, 1});
  }
  skeleton->UpdatePose();
  return skeleton;
}

std::unique_ptr<TSkinMesh> Skin(int count) {
  auto inner = std::make_shared<FW51::TMeshImpl>("Inner", Vertices(count),
                                                 std::vector<uint16_t>{}, 1);
  std::vector<TSkinMesh::TInfluence> influences(static_cast<size_t>(count));
  // The weights add up to 1, so blending does not scale a vertex.
  const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < 4; ++k) {
      // Vertex 0 gets bones 0, 5, 10, 15 and vertex 1 gets 7, 12, 17, 22. The four are always
      // distinct, and the modulo keeps them inside the skeleton.
      influences[i].bones[k] = static_cast<uint16_t>((i * 7 + k * 5) % kBones);
      influences[i].weights[k] = weights[k];
    }
  }
  std::vector<TMat4> inverseBind(kBones, TMat4::Identity);
  std::vector<FW51::str> names;
  // Same names and order as in Skeleton, so influence index b means the same bone in both.
  for (int b = 0; b < kBones; ++b) names.push_back(FW51::str::Format("b%d", b).c_str());
  return std::make_unique<TSkinMesh>("Skin", inner, std::move(influences), inverseBind,
                                     std::move(names));
}

void BM_Skin(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::unique_ptr<TSkinMesh> skin = Skin(count);
  const std::shared_ptr<TSkeleton> skeleton = Skeleton();
  skin->Skin(*skeleton);  // the first skin allocates the copy and the bone mapping
  const long before = gAllocations.load();
  for (auto _ : state) {
    skin->Skin(*skeleton);
    benchmark::DoNotOptimize(skin->GetNormalTexturedVertices());
    benchmark::ClobberMemory();
  }
  const double skins = static_cast<double>(state.iterations());
  // An average over the timed loop: one stray allocation in 1,000 skins shows as 0.001, not 0.
  state.counters["allocs_per_skin"] = static_cast<double>(gAllocations.load() - before) / skins;
  // Gives the items_per_second counter that TRatioReporter looks up.
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_Copy(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<TNormalTexturedVertex> source = Vertices(count);
  // Allocated before the loop, so only the copy is timed.
  std::vector<TNormalTexturedVertex> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size() * sizeof source[0]);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Both benchmarks need the same counts, since the closing table pairs them by count.
BENCHMARK(BM_Skin)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Copy)->Arg(1000)->Arg(10000)->Arg(100000);

// Keeps each run's vertices per second for the closing table.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end()) continue;
      const std::string name = run.benchmark_name();
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      // "BM_Skin/1000" stores its rate in skin[1000]; atoi stops at any further slash.
      const int count = std::atoi(name.c_str() + slash + 1);
      (name.rfind("BM_Skin", 0) == 0 ? skin : copy)[count] = rate->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\n%10s %18s %18s %12s\n", "vertices", "skin vertices/s", "copy vertices/s",
                "skin / copy");
    for (const auto& [count, skinRate] : skin) {
      auto copyRate = copy.find(count);
      // A benchmark filter can leave a count without its copy run; such a row is left out.
      if (copyRate == copy.end() || copyRate->second <= 0) continue;
      std::printf("%10d %18.3e %18.3e %12.4f\n", count, skinRate, copyRate->second,
                  skinRate / copyRate->second);
    }
  }

 private:
  std::map<int, double> skin;
  std::map<int, double> copy;
};

}  // namespace

void* operator new(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would pass for a failure here, so at least one byte is
  // requested.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory comes from malloc above, so both forms of delete must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
