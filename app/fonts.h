#pragma once

namespace vexo {

// The forms ask for 宋体 and 新宋体; map both to an installed Song-style face and make 宋体
// 9 pt (12 px) the default font, as the forms expect.
void InstallFonts();

}  // namespace vexo
