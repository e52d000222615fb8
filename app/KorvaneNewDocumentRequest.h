#pragma once
// A request that the next new job take a given material block and title, without the job setup form. While it
// exists it stands in one process-wide slot that KorvaneCadDoc::OnNewDocument reads; the script interface builds
// one around its File New. Destroying it clears the slot (when it is the one there) and deletes its block.

#include <QString>

#include <memory>

class mcMaterialBlock;

class KorvaneNewDocumentRequest
{
public:
    // Takes the block (may be null); registers in the slot.
    KorvaneNewDocumentRequest(const QString& title, mcMaterialBlock* block, bool flag = false);
    ~KorvaneNewDocumentRequest();
    KorvaneNewDocumentRequest(const KorvaneNewDocumentRequest&) = delete;
    KorvaneNewDocumentRequest& operator=(const KorvaneNewDocumentRequest&) = delete;

    const QString& GetTitle() const { return m_title; }
    mcMaterialBlock* GetMaterialBlock() const { return m_block.get(); }
    bool GetFlag() const { return m_flag; }

    // The pending request, or null.
    static KorvaneNewDocumentRequest* GetPending();

private:
    QString m_title;
    std::unique_ptr<mcMaterialBlock> m_block;
    bool m_flag;
};
