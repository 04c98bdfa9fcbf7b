#include "framework/savefailure.h"

#include <cerrno>
#include <cstring>

#include "framework/uilanguage.h"

namespace {

// The errors a user can do something about, said the way the interface speaks.
const char* ChineseReason(int errnum)
{
    switch (errnum) {
    case ENOSPC:
        return QT_TRANSLATE_NOOP("Tr", "磁盘已满。");
    case EDQUOT:
        return QT_TRANSLATE_NOOP("Tr", "超出了磁盘配额。");
    case EFBIG:
        return QT_TRANSLATE_NOOP("Tr", "文件超出了允许的大小。");
    case EACCES:
    case EPERM:
        return QT_TRANSLATE_NOOP("Tr", "没有写入权限。");
    case ENOENT:
        return QT_TRANSLATE_NOOP("Tr", "文件夹不存在。");
    case ENOTDIR:
        return QT_TRANSLATE_NOOP("Tr", "路径中有一部分不是文件夹。");
    case EROFS:
        return QT_TRANSLATE_NOOP("Tr", "磁盘是只读的。");
    case EISDIR:
        return QT_TRANSLATE_NOOP("Tr", "这个名称是一个文件夹。");
    case ENAMETOOLONG:
        return QT_TRANSLATE_NOOP("Tr", "文件名太长。");
    case EIO:
        return QT_TRANSLATE_NOOP("Tr", "读写磁盘时出错。");
    case ENOMEM:
        return QT_TRANSLATE_NOOP("Tr", "内存不足。");
    default:
        return nullptr;
    }
}

} // namespace

QString SaveFailureText(int errnum, const std::string& text)
{
    if (const char* reason = ChineseReason(errnum))
        return Tr::tr(reason);
    if (errnum != 0)
        return QString::fromLocal8Bit(std::strerror(errnum));
    return QString::fromStdString(text);
}
