#pragma once

#include "browser/MyThread.h"

namespace tavol {

class ThumbnailOwner;

// The thumbnail worker: walks its owner's list of full paths in order, one picture at a time,
// reads each into its slot as a thumbnail (ThumbnailReader) and marks it ready. A stop request
// is looked at before each picture, so the picture in progress is always finished, ready mark
// included. Only the picture being reduced is held at full size.
//
// One per thumbnail strip, reused for every folder; started and stopped by the strip on the
// user-interface thread. The owner must outlive every run (the strip stops the worker in its
// destructor).
class CImageLoadingThread : public CMyThread {
public:
    ~CImageLoadingThread() override;

    // Starts a run over the owner's list. False when no thread could be made.
    bool Start(ThumbnailOwner* owner);

protected:
    int Run() override;

private:
    ThumbnailOwner* m_owner = nullptr;
};

} // namespace tavol
