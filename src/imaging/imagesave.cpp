// CxImage::Save: the image as a TIFF or PNG file, written as a new file that takes the target's
// place only once the writer has finished it (CAtomicFile), so a failed or cancelled save never
// costs the user the file saved before.
#include <cerrno>
#include <string>

#include "imaging/atomicfile.h"
#include "imaging/pngwriter.h"
#include "imaging/tiffwriter.h"
#include "imaging/ximage.h"

bool CxImage::PrepareSave(std::uint32_t imagetype)
{
    if (imagetype == CXIMAGE_FORMAT_TIF)
        LighterColourFirst(*this);
    return true;
}

bool CxImage::Save(const char* filename, std::uint32_t imagetype, CSaveProgress* progress, TiffRgb rgb)
{
    if (imagetype != CXIMAGE_FORMAT_TIF && imagetype != CXIMAGE_FORMAT_PNG) {
        SetError("unsupported file format");
        return false;
    }
    if (!filename || !*filename) {
        SetError("null file handler");
        return false;
    }
    if (!m_bits) {
        SetError("null image!!!");
        return false;
    }
    const char* failedText = imagetype == CXIMAGE_FORMAT_TIF ? "Error saving TIFF file" : "Error saving PNG file";

    PrepareSave(imagetype);
    CAtomicFile file;
    if (!file.Open(filename)) {
        SetError("null file handler", file.Errno(), file.Reason());
        return false;
    }
    WriteFailure failure;
    const WriteResult result = imagetype == CXIMAGE_FORMAT_TIF
                                   ? WriteTiff(*this, file.Fd(), filename, progress, failure, rgb)
                                   : WritePng(*this, file.Fd(), progress, failure);
    if (result == WriteResult::Cancelled) {
        file.Abort();
        SetError(failedText, ECANCELED, "cancelled");
        return false;
    }
    if (result == WriteResult::Ok && file.Commit())
        return true;
    if (result != WriteResult::Ok && (failure.errnum || !failure.reason.empty()))
        file.Fail(failure.errnum, failure.reason);
    file.Abort();
    SetError(result == WriteResult::InitFailed ? "initialization fail" : failedText, file.Errno(), file.Reason());
    return false;
}
