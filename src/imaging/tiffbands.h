// Writing a TIFF's strips with every core: the picture is cut into bands of whole strips, each
// band compressed by a worker thread through a libtiff handle of its own in memory, and the
// compressed strips go into the file in order through the file's own handle. Strips of every
// compression the writer uses are coded independently of each other, so the file is byte for
// byte the one a single handle writing row after row makes.
#pragma once

#include <tiffio.h>

#include <cstddef>

#include "imaging/tiffform.h"
#include "imaging/writeresult.h"

class CxImage;
class CSaveProgress;

struct TiffBands {
    unsigned threads = 1;      // workers compressing bands
    std::size_t bandBytes = 0; // raw bytes of rows a band holds at least (whole strips)
};

// How the writer cuts img: a worker per core where there are at least four, bands of a few MiB.
// One thread means row by row on the calling thread.
TiffBands ChooseTiffBands(const TiffForm& form);

// Writes every strip of img into tif (tags already set), reporting rows to progress as their
// band reaches the file. A failure in a worker sets failure.
WriteResult WriteTiffBands(TIFF* tif, const CxImage& img, const TiffForm& form, const TiffBands& bands,
                           CSaveProgress* progress, WriteFailure& failure);
