/*
 * Implements the plain message, whose class id is the address of its creation function, and the
 * step that looks inside a Lua wrapper.
 */
#include "windows/message.h"

#include "windows/lua_message_wrapper.h"

namespace FW51 {

TMessage::TMessage(int type_, const str& name_, TWindow* target_)
    : type(type_), name(name_), target(target_) {}

TMessage::~TMessage() = default;

TMessage* TMessage::Create() { return new TMessage(kGeneric, str(), nullptr); }

const void* TMessage::ClassId() { return reinterpret_cast<const void*>(&TMessage::Create); }

const char* TMessage::ClassName() const { return "TMessage"; }

bool TMessage::IsKindOf(const void* classId) const { return classId == ClassId(); }

bool TMessage::IsA(const void* classId) const { return classId == ClassId(); }

TMessage* GetInnerMessage(TMessage* message) {
  const TLuaMessageWrapper* wrapper = AsLuaMessageWrapper(message);
  if (!wrapper) return message;
  TMessage* wrapped = wrapper->GetWrappedMessage();
  // A wrapper that yields no message stands for itself, so a message that is not null never turns
  // into null here.
  return wrapped ? wrapped : message;
}

}  // namespace FW51
