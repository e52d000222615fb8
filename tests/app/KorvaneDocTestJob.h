#pragma once
// A job document of a test: a new job of the given units on a 100 x 100 x 10 block, a recording frame, recorded
// messages, no window and the stand-in view of the document scripts.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "util/utMessageSink.h"

#include <memory>

class ClipboardJob
{
public:
    explicit ClipboardJob(bool inMM)
    {
        mcGetMaterialBlock().SetBlock(inMM, 100.0, 100.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        doc = std::make_unique<KorvaneCadDoc>(&frame);
        KorvaneNewDocumentRequest request(QString(), new mcMaterialBlock(mcGetMaterialBlock()));
        doc->AddView(&view);
        doc->OnNewDocument();
    }
    ~ClipboardJob()
    {
        doc->RemoveView(&view);
        doc.reset();
    }
    vcCadObject* AddSquare(double x, double y, double size)
    {
        auto* group = new vdContourGroup(true);
        group->AddTail(vdContourFixture::Read(SquareFixture(x, y, size).toStdString()).front().release());
        return doc->AddContours(group, false, true, 0, false, nullptr, -1);
    }
    int Count() { return doc->GetLayerManager()->GetActiveLayer()->GetCount(); }

    KorvaneRecordingDocFrame frame;
    utRecordingMessageSink messages;
    utScopedMessageSink sink{&messages};
    KorvaneDocStandInView view;
    std::unique_ptr<KorvaneCadDoc> doc;
};
