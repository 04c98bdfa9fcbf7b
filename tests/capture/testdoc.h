// CTestDoc: the capture document with its state open to tests, so that a test can put it in the
// middle of a capture (a grid position, a mode, a mosaic) without walking there first, and look
// at every field.
#pragma once

#include "capture/tilmakdoc.h"

class CTestDoc : public CTilmakDoc {
public:
    using CTilmakDoc::m_fZoom;
    using CTilmakDoc::m_image;
    using CTilmakDoc::m_nAutoState;
    using CTilmakDoc::m_nDirection;
    using CTilmakDoc::m_nMapHeight;
    using CTilmakDoc::m_nMapWidth;
    using CTilmakDoc::m_nMode;
    using CTilmakDoc::m_nPendingDir;
    using CTilmakDoc::m_nPosX;
    using CTilmakDoc::m_nPosY;
    using CTilmakDoc::m_rcRegion;
};

// The fields of a document the test did not make itself (the program's own), by reference.
struct CTestDocFields {
    float& m_fZoom;
    CxImage& m_image;
    int& m_nMapHeight;
    int& m_nMapWidth;
    CRect& m_rcRegion;
};

inline CTestDocFields OpenFields(CTilmakDoc& doc)
{
    return {doc.*(&CTestDoc::m_fZoom), doc.*(&CTestDoc::m_image), doc.*(&CTestDoc::m_nMapHeight),
            doc.*(&CTestDoc::m_nMapWidth), doc.*(&CTestDoc::m_rcRegion)};
}
