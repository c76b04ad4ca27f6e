#pragma once

#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace tavol::testing {

// A composition made by a test: a paper size, pictures written into a temporary folder and
// placed where the test says, and the messages it shows.
class OutputFixture : public ::testing::Test {
protected:
    RecordingMessageService messages;
    CTavolDoc doc{messages};
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc.OnNewDocument();
    }

    std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    // Adds a picture file on top of the stack and places it at (top, bottom, left, right) cm.
    CDrawableImage& place(const std::string& file, const PageRect& where)
    {
        EXPECT_TRUE(doc.addImage(file));
        auto& image = static_cast<CDrawableImage&>(*doc.page().objectAt(doc.page().getObjectCount() - 1));
        image.m_position = where;
        return image;
    }

    CDrawableImage& placeSolid(COLORREF colour, const PageRect& where, int w = 40, int h = 40)
    {
        static int count = 0;
        return place(writeSolidPicture(path("solid" + std::to_string(count++) + ".png"), w, h, colour), where);
    }
};

} // namespace tavol::testing
