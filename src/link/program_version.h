#pragma once
// The version of this build, as the project declares it ("1.0.7").

namespace bms::link {

const char* programVersion();

} // namespace bms::link
