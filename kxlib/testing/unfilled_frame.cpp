/*
 * Swaps the engine's GL function table for a copy whose clears and draws look at the bound
 * framebuffer first. The constructor copies the current table, replaces four entries and installs
 * the copy. Those entries are lambdas without captures, so they reach the living object through
 * two file-level pointers, which stay set until the destructor has put the old table back.
 */
#include "testing/unfilled_frame.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cassert>

#include "render/gl_functions.h"

namespace kxtest {

struct TUnfilledFrame::TTables {
  // The table it stands in for, called for everything it lets through.
  FW51::TGLFunctions driver;
  FW51::TGLFunctions table;
  const FW51::TGLFunctions* previous = nullptr;
  GLint screen = 0;
  GLint bound = 0;
};

namespace {

// The frame being drawn unfilled: the table's entries are plain functions.
const TUnfilledFrame::TTables* active = nullptr;
GLint* bound = nullptr;

bool OnScreen() { return *bound == active->screen; }

}  // namespace

TUnfilledFrame::TUnfilledFrame() : mTables(std::make_unique<TTables>()) {
  assert(!active && "one unfilled frame at a time");
  TTables& t = *mTables;
  t.driver = FW51::GL();
  t.table = t.driver;
  // The driver is asked once; from here on the bind entry records each binding, so a clear or draw
  // needs no query.
  t.driver.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &t.screen);
  t.bound = t.screen;
  active = &t;
  bound = &t.bound;
  t.table.glBindFramebufferOES = [](GLenum target, GLuint framebuffer) {
    *bound = static_cast<GLint>(framebuffer);
    active->driver.glBindFramebufferOES(target, framebuffer);
  };
  t.table.glClear = [](GLbitfield mask) {
    if (!OnScreen()) active->driver.glClear(mask);
  };
  t.table.glDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
    if (!OnScreen()) active->driver.glDrawArrays(mode, first, count);
  };
  t.table.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
    if (!OnScreen()) active->driver.glDrawElements(mode, count, type, indices);
  };
  t.previous = FW51::SetGLFunctions(&t.table);
}

TUnfilledFrame::~TUnfilledFrame() {
  FW51::SetGLFunctions(mTables->previous);
  active = nullptr;
  bound = nullptr;
}

}  // namespace kxtest
