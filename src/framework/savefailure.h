// The reason of a failed save as the user reads it after "保存文档失败。": the common system errors
// in the interface's Chinese, any other by the system's own text, and a library's message as it
// came when the system reported nothing.
#pragma once

#include <string>

#include <QString>

// errnum: the system's error number, 0 for none; text: the writer's own message. Empty when both
// say nothing.
QString SaveFailureText(int errnum, const std::string& text);
