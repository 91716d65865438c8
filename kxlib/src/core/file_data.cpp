/*
 * Gives file back ends their destructor and a null buffer.
 */
#include "core/file_data.h"

namespace FW51 {

TFileData::~TFileData() = default;

char* TFileData::GetBuffer() { return nullptr; }

}  // namespace FW51
