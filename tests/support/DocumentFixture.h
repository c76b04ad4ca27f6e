#pragma once

// A test's composition in a temporary folder of its own: the document, the messages it shows, and
// the folder its pictures and files are written in. Tests derive from it and build their
// composition in SetUp; it never writes anything outside that folder.

#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace tavol::testing {

class DocumentFixture : public ::testing::Test {
protected:
    // A file of the test's folder.
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    // The composition saved as name in the test's folder, and the bytes written.
    std::string saved(const char* name)
    {
        EXPECT_TRUE(m_doc.OnSaveDocument(path(name)));
        return readFile(path(name));
    }

    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
    CTavolDoc m_doc{m_messages};
};

} // namespace tavol::testing
