#pragma once
// The one open job: its layers and drawing objects, its selection, the interactive tools of the 2D view, its undo
// history, its guide lines and snap grid and its own named parameters ("WrapAxis", "WrapDiameter", "WrapInMM",
// "WrapZOnSurface", "WrapUserCanChangeParameters", "Notes"). Forms, calculators, imports and scripts reach it
// through the application; tools keep a pointer to it.
//
// The document is a core object without widgets: it calls the application and the main frame through a
// KorvaneDocFrame, and its views are the vcCadView objects registered with it (the first is the 2D view). It is
// the 2D view's document (vcViewDocument): the view paints it, hands its mouse and keys to the document's current
// tool, and snaps to its guides and grid. It watches the process-wide toolpath manager to delete the preview of a
// removed toolpath.
//
// Its parts live in three files: this object's lifetime, undo and accessors (KorvaneCadDoc.cpp), the exchange
// of contours with the calculators (KorvaneCadDocContours.cpp), and toolpath previews and outlines
// (KorvaneCadDocPreviews.cpp).

#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcSelectionMonitor.h"
#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "machining/mcToolpathMonitor.h"
#include "platform/fw/fwGuid.h"
#include "util/utParameterObject.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcViewDocument.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class KorvaneCadDoc;
class KorvaneComponentBridge;
class KorvaneDocFrame;
class KorvaneModelManager;
class KorvaneComponentPanel;
class fwArchive;
struct fwRuntimeClass;
class gePoint2;
class mcMaterialBlock;
class mcDrawableMaterialBlock;
class mcDrawableWrappedMaterialBlock;
class mcToolpath;
class umUndoRedoState;
class vcCadContour;
class vcCadLayer;
class vcCadObject;
class vcCadObjectList;
class cmMeshModel;
class vcCadToolpathPreview;
class vdContourGroup;
class veEntityGroup;

// A callback around the document's drawing: called before the objects (true) and after them (false); an answer
// of true ends the round of callbacks.
class vcdDrawDocEventCB
{
public:
    virtual ~vcdDrawDocEventCB();
    virtual bool OnDrawDocument(KorvaneCadDoc* doc, vcCadView* view, bool before) = 0;
};

class KorvaneCadDoc : public utParameterObject, public mcToolpathMonitor, public vcViewDocument
{
public:
    // Commands and texts.
    static constexpr unsigned kUndoCommand = 57643;
    static constexpr unsigned kRedoCommand = 57644;
    static constexpr unsigned kFileCloseCommand = 57602;
    static constexpr unsigned kShow3dViewCommand = 32917;
    static constexpr unsigned kDocumentNameCommand = 32922;
    static constexpr unsigned kShow2dViewCommand = 32918;
    static constexpr unsigned kZoomToWorkAreaCommand = 33047;
    static constexpr unsigned kNewTitleString = 635;       // "Novo"
    static constexpr unsigned kCreateVectorsString = 293;  // "Criar Vector(es)"
    static constexpr unsigned kDeleteVectorsString = 326;  // "Apagar Vectores"
    static constexpr unsigned kCreateToolpathString = 512; // "Criar Percurso"
    static constexpr unsigned kOutOfMemoryString = 101;
    static constexpr unsigned kNoVectorsString = 102;
    static constexpr unsigned kSaveQuestionString = 152;
    static constexpr int kFadeMin = 0;
    static constexpr int kFadeMax = 230;
    static constexpr int kDefaultFade = 120;
    // Gathering tolerance and general tolerance, in millimetre and inch jobs.
    static constexpr double kGatherToleranceMM = 0.01;
    static constexpr double kGatherToleranceInch = 0.0003937007874;
    static constexpr double kUnitsToleranceMM = 0.001;
    static constexpr double kUnitsToleranceInch = 0.00004;

    // Builds the document in its fixed order (see the .cpp); the frame may be null (no frame: the base class).
    // The new document is the snap manager's document.
    explicit KorvaneCadDoc(KorvaneDocFrame* frame = nullptr);
    // Tears the job down in its fixed order: closing flag, panels, callbacks, selection, guides and grid, layers,
    // then the application's clean-up of the closed job (toolpaths deleted, block extent dropped, drawing tool
    // box emptied, start-up mode), then the members (the tools last but the monitor). A 2D view still showing
    // the job is left without a document.
    ~KorvaneCadDoc() override;
    KorvaneCadDoc(const KorvaneCadDoc&) = delete;
    KorvaneCadDoc& operator=(const KorvaneCadDoc&) = delete;

    // --- the document's own framework side ----------------------------------------------------------------
    // Never used for the job: shows " KorvaneCadDoc::Serialize called!" and does nothing else.
    void Serialize(fwArchive& ar);
    // Stores the flag; nothing else.
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }
    // File New: title, material block (from a pending KorvaneNewDocumentRequest or the settings), the first
    // layer and the preview layer, the simulation model, the posted commands. False never in this program.
    bool OnNewDocument();
    // The application's save question (KorvaneApp::CloseDocument(false)); true when the caller may go on.
    bool SaveModified();
    // Never closes a frame directly: when SaveModified is true, clears the modified flag and posts File Close.
    bool CanCloseFrame();
    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    const QString& GetPathName() const { return m_pathName; }
    void SetPathName(const QString& path) { m_pathName = path; }
    // The title becomes the file name of the path without folder and extension; nothing for an empty path.
    void SetTitleFromPath(const QString& path);
    KorvaneDocFrame* GetFrame() const { return m_frame; }
    bool IsClosing() const { return m_closing; }

    // --- vcCadDocument --------------------------------------------------------------------------------------
    vcCadLayerManager* GetLayerManager() override { return &m_layers; }
    vcSelectionList* GetSelection() override { return &m_selection; }
    void RedrawViews(bool erase) override;
    void SetModified() override { SetModifiedFlag(true); }

    // --- vcViewDocument: what the 2D view, its tools and forms ask of the job ------------------------------------
    // Null while the document is torn down.
    vcGuideLineManager* GetGuideManager() override { return m_guides.get(); }
    vcSnapGrid* GetSnapGrid() override { return m_snapGrid.get(); }
    // The job's model manager (components, composite, working and simulation models); null only after a job file
    // whose model stream held none.
    KorvaneModelManager* GetModelManager() const { return m_models.get(); }
    // Takes the manager (null allowed) in place of the present one, which is deleted.
    void SetModelManager(std::unique_ptr<KorvaneModelManager> manager);
    // The component panel every model manager of the job refreshes (the program's component manager; not owned).
    void SetComponentPanel(KorvaneComponentPanel* panel);
    // Whether the model manager holds a simulation model / deletes the simulation models.
    bool HasSimulation() const;
    void DeleteSimulation();
    vcCadToolManager* GetToolManager() override { return &m_tools; }
    geBox2 GetJobBounds() override;
    // The table of the application's machine; no table without a machine.
    vcMachineLook GetMachineLook() override;
    // The units of the job material block.
    bool InMM() const override;
    // The message in the program's message box (type 128).
    void ShowMessage(int id, const QString& text) override;
    // The application is busy; the document can be edited while the job setup form is closed.
    bool IsWorking() const override;
    bool CanEditDocument() const override;
    void PostCommand(int command) override;
    // The commands of the table of those still to come.
    bool IsCommandGreyed(int command) override;
    // The selection holds a text block (with only: nothing else); multiLine: one of them has several lines.
    bool SelectionHasText(bool only, bool* multiLine) override;
    // A double click on an object: its own properties dialog; on a toolpath preview: the toolpath tab brought
    // forward and the toolpath's form opened for editing (false when no toolpath has the preview's identifier).
    void ShowObjectProperties(vcCadObject* obj) override;
    bool EditToolpathOfPreview(vcCadToolpathPreview* preview) override;
    // The new-layer dialog of the selection tool's "Nova Camada" (true on OK) (KorvaneCadDocLayers.cpp).
    bool RunNewLayerDialog() override;
    // Right button on a guide: its properties dialog, modal.
    void EditGuideProperties(vcGuideLine* guide) override;
    // Notes (33255): the notes dialog on the "Notes" parameter; on OK an edited text is stored (modified flag) and
    // the dialog's rectangle is kept whether edited or not.
    void OnNotes();

    // --- mcToolpathMonitor ---------------------------------------------------------------------------------
    // RemoveToolpathPreview (the toolpath's UUID, redraw).
    void OnToolpathRemoved(mcToolpath* toolpath) override;

    // --- views --------------------------------------------------------------------------------------------
    void AddView(vcCadView* view);
    void RemoveView(vcCadView* view);
    // The first view (the 2D view); without registered views the 2D view showing the document; else null.
    vcCadView* GetCadView() const;
    // Invalidates the 2D view.
    void RedrawView(bool erase);
    void Redraw3dScene();
    // Draws the job into the 2D view: grid, callbacks, tool feedback, unselected then selected objects (those
    // reaching into the painted rectangle), sheet labels, guides, tool feedback, callbacks. Nothing without a view.
    void Draw(vcCadViewFrame* view) override;
    void AddDrawCallback(vcdDrawDocEventCB* callback) { m_drawCallbacks.push_back(callback); }
    void RemoveDrawCallbacks() { m_drawCallbacks.clear(); }

    // --- undo -----------------------------------------------------------------------------------------------
    // Null: false. Otherwise sets the modified flag and hands the state to the undo manager.
    bool AddUndoState(umUndoRedoState* state) override;
    // The UUID of the newest undo state (true), or the nil UUID (false).
    bool GetLastUndoStateId(UUID* id) const override;
    umUndoRedoManager& GetUndoManager() { return m_undo; }
    // Edit Undo and Edit Redo: nothing while busy or with an empty list.
    void OnEditUndo() override;
    void DropRedoStates() override { m_undo.ClearRedo(); }
    void OnEditRedo();
    // The update rule of the two menu items: enabled, and the text they read.
    bool GetUndoMenuItem(QString* text) const;
    bool GetRedoMenuItem(QString* text) const;
    const QString& GetUndoText(int index) const { return m_undoTexts[size_t(index)]; }

    // --- selection and tools -----------------------------------------------------------------------------
    // Empties the selection and refreshes the status bar.
    void ClearSelection();
    vcCadTool* GetCurrentTool() const { return m_tools.GetCurrentTool(); }
    bool IsSelectToolActive(bool* transformMode) const;
    bool IsNodeEditToolActive() const;
    // Makes "vcSelectTool" current (with the 2D view) if it is not; when its transform mode differs from mode,
    // switches the mode (with sticky) and redraws the 2D view.
    void ActivateSelectTool(int mode, bool sticky) override;
    // True when the named tool was current already; else switches to it with the 2D view.
    bool SetCurrentTool(const QString& name);
    bool IsCurrentTool(const QString& name) const;
    void ActivateNodeEditTool() override;

    // --- job and drawing extents --------------------------------------------------------------------------
    void GetJobBounds(geBox2& box) const;
    void GetDrawingBounds(geBox2& box) const;
    void ZoomToJob(double margin);
    void TransformAllObjects(const geMatrix3& m);
    bool IsMaterialBlockDefined() const;
    void GetFadeRange(int* min, int* max) const;
    int GetDefaultFade() const { return kDefaultFade; }
    // A component preview changed: the model manager's handler for it does nothing.
    void OnModelPreviewChanged() {}
    // When the drawing tool box shows a form: empties it and rebuilds the drawing tab.
    void ResetDrawingTab();

    // Layout records of the notes dialog and the pane layout flag.
    int GetNoteDialogRect(int index) const { return m_noteRect[size_t(index)]; }
    void SetNoteDialogRect(int left, int top, int right, int bottom);
    bool GetPaneLayoutFlag() const { return m_paneLayoutFlag; }
    void SetPaneLayoutFlag(bool on) { m_paneLayoutFlag = on; }
    bool GetOutlineImageFlag() const { return m_outlineImageFlag; }

    // --- contour exchange -----------------------------------------------------------------------------------
    static double GetUnitsTolerance();
    static double GetGatherTolerance();
    // The contours of the group's objects in the order of its ids; null for an empty group, or (with
    // reportEmpty, after message 102) when nothing was gathered. The caller owns the group.
    vdContourGroup* GetEntityGroupContours(veEntityGroup* group, bool* allHaveFlag20, bool reportEmpty) override;
    // The contours of the selected objects on visible, unlocked layers, in layer and drawing order.
    vdContourGroup* GetSelectedContours(bool* allHaveFlag20) override;
    // Turns the contours into drawing objects on the active layer; always takes the group.
    vcCadObject* AddContours(vdContourGroup* contours, bool grouped, bool recordUndo, int undoTextId,
                             bool asToolpathOutline, vcCadObjectList* collector, int sheet) override;
    bool SelectEntityGroup(veEntityGroup* group) override;
    bool ImportDxfDwg(const QString& path, const QString& title, geBox2* bounds, bool recordUndo);
    // A PostScript, EPS, AI or PDF file through the PostScript converter. With `layerName` (not null) an import
    // into the open job, one undo step: a new layer "Importar - " + layerName, or for 2 to 199 pages one layer
    // "Página %d" per page. Without it the objects of a new job: the active layer, or the page layers (and
    // `bounds` then holds the origin too). `bounds` gets the bounds of what came in, `ids` the objects'
    // identifiers. Messages 162 (converter failure, with its status) and 163 (no vectors) end it with false.
    bool AddImportedObjects(const QString& path, const QString& layerName, geBox2* bounds, veEntityGroup* ids);

    // --- the job's wrap round a rotary axis ------------------------------------------------------------------
    // "WrapAxis" 1 (along X) or 2 (along Y); a rotary machine selected counts as wrapped too.
    bool IsWrappedModel(bool rotaryMachineSelected);
    // "WrapAxis" becomes 0 when the job has it.
    void ClearWrappedModel();
    // The wrap of a wrapped job (false when an output is null or the job is not wrapped): the job's own
    // parameters, or for a rotary machine without them the wrapped material drawable (KorvaneCadDocMaterial.cpp).
    bool GetWrapParameters(double* diameter, bool* zOnSurface, bool* alongX, bool* userCanChange,
                           bool rotaryMachineSelected);

    // --- the material block in the 3D view (KorvaneCadDocMaterial.cpp) --------------------------------------
    mcDrawableMaterialBlock* GetFlatMaterialDrawable() const { return m_flatMaterial.get(); }
    mcDrawableWrappedMaterialBlock* GetWrappedMaterialDrawable() const { return m_wrappedMaterial.get(); }
    // Both drawables exist.
    bool HasMaterialDrawables() const { return m_flatMaterial && m_wrappedMaterial; }
    // The drawable that matches the machine (the wrapped one for a wrapped job) shown or hidden, the other hidden.
    bool IsMaterialBlockShown();
    void ShowMaterialBlock(bool show, bool redraw);
    // Command 33202: the matching drawable's visibility flipped, the other hidden.
    void ToggleMaterialBlock();
    // The 3D view's origin axes (the one flag command 32916 flips too; the setting is not written).
    bool Is3dOriginShown() const;
    void Show3dOrigin(bool show, bool redraw);
    // Matches the drawables to the machine after a machine was selected (the rotary wrap in force).
    void UpdateMaterialDrawables();
    // Both drawables measure the block again when next asked.
    void DropMaterialDrawableBoxes();

    // --- machining data of the sibling products' files (KorvaneCadDocSibling.cpp) ----------------------------
    // The open-file dialog for the three kinds (string 280), then the reader the lower-cased path names.
    void OnImportSiblingFile();
    // The reader of ".mgx", ".y3m" or ".y3d" in the path (searched lower-cased in that order); false for none.
    bool ImportSiblingFile(const QString& path);
    // A ".y3m" machining model: material check, relief preview, boundary outline, toolpaths. With a screen point
    // the relief's centre is placed under that point of the 2D view.
    bool ReadY3x_file(const QString& path, const QPoint* screenPoint);
    // A ".y3d" 3D project: needs the project-file reader, which the program does not have; false.
    bool ImportY3dFile(const QString& path);
    // A ".mgx" photo-carving file: material check, relief-masked photograph, one toolpath and its outline.
    bool ReadMgxFile(const QString& path);
    // Adds what a project-file reader produced; takes the relief, the boundary and every toolpath of the list
    // (emptied).
    bool AddImportedMachiningData(const QString& path, cmMeshModel* relief, bool fileInMM, vdContourGroup* boundary,
                                  std::vector<mcToolpath*>& toolpaths);
    // The file name without folder and extension (at most 12 characters), " - " and the toolpath name's first
    // character; " - 0" .. " - 97" added to the base while the name exists.
    static QString MakeImportedToolpathName(const QString& path, const QString& toolpathName);
    // Both Z origins equal and, for two bottom origins, thicknesses within 0.001; else message 283 or 284.
    static bool CheckImportedMaterial(const mcMaterialBlock& fileBlock);
    int FilterSelection(int operation) override;
    geBox2& DeleteSelection(geBox2& deletedBounds) override;

    // --- toolpath previews and outlines -------------------------------------------------------------------
    void SetToolpathPreview(vdContourGroup* paths, const UUID* toolpathId, int previewKind, double width,
                            bool widthInMM, bool startMarker);
    bool RemoveToolpathPreview(const UUID& toolpathId, bool redraw);
    vcCadToolpathPreview* FindToolpathPreview(const UUID& toolpathId);
    // The outline of an imported toolpath (its moves' extents) on the active layer, pointed at by the toolpath;
    // the image, when given, is taken and framed at the corner with the size.
    void AddToolpathOutline(mcToolpath* toolpath, QImage* image, const gePoint2* corner, double width, double height);
    // A new 24-bit grey picture of the model, a pixel a cell (the model's rows upwards, so the picture's first line
    // is the model's last row): heights from the lowest (0) to the highest (245), cells without height in the
    // transparent green RGB(0, 255, 0). Null for a null model or when the picture cannot be made.
    static QImage* CreateReliefPreviewImage(const cmMeshModel* model);
    // Greys the picture (5 to 250 by its own brightness) and paints the cells without height transparent green;
    // false for null arguments and, after the message "Image and mask relief are different sizes!", for a picture
    // of another size than the model.
    static bool MaskImageWithRelief(QImage* image, const cmMeshModel* model);

    // --- selection and structure commands (KorvaneCadDocCommands.cpp) -----------------------------------------
    // Each command that changes the drawing records one undo batch. The selecting commands take only objects of
    // the active sheet on visible, unlocked layers.
    static constexpr double kDuplicateToleranceMM = 0.05;
    static constexpr double kDuplicateToleranceInch = 0.001968503937;
    // Selects every object of the active sheet on the usable layers but bitmaps and toolpath previews; text
    // blocks, groups and toolpath outlines only when asked. The monitors hear of it once.
    void SelectAllOnSheet(bool texts, bool groups, bool outlines);
    // The open vectors (and closed two-span vectors of no area); message 223 when there is none.
    void SelectOpenVectors();
    // The later copies of every duplicated plain vector; message 4004 when there is none.
    void SelectDuplicateVectors();
    // The objects of the active layer (added to the selection with `add`, else instead of it).
    void SelectOnCurrentLayer(bool add);
    // Deletes the selection as one step (text 345) while the working count is raised.
    void DeleteSelectedObjects();
    bool GroupSelected() override;
    bool UngroupSelected(bool allLevels) override;
    bool UngroupSelected(bool allLevels, bool toOwnLayers);
    bool ConvertSelectedTextToCurves() override;
    bool ConvertTextBlockToLines() override;
    // Joins the two selected open vectors by their nearest ends (mode 0 a line, 1 a smooth curve, 2 the ends
    // moved to their midpoint); closes the one selected open vector the same ways. A failure changes nothing.
    bool JoinSelectedContours(int mode) override;
    bool CloseSelectedContour(int mode) override;
    // Raster lines inside the selected closed vectors, as one new group.
    bool CreateRasterVectors(double stepover, double angle, double tolerance);
    // A selected object of the class.
    bool SelectionHasKindOf(const fwRuntimeClass* cls) const;

    // --- the program's clipboard of drawing objects (KorvaneCadDocClipboard.cpp) ------------------------------
    // The MIME type of the block, its version and the error text of a block that is not ours.
    static const char* const kClipboardMimeType;
    static constexpr int32_t kClipboardVersion = 2;
    // The list (not owned) as a block on the clipboard; false for an empty list, without a view or when the
    // block cannot be written (nothing is put on the clipboard then).
    bool CopyToClipboard(const vcCadObjectList& list);
    // The selection without toolpath outlines.
    bool CopySelectedVectors() override;
    bool CopyObjectToClipboard(vcCadObject* object) override;
    // Pastes the block of the clipboard, selected, with new identifiers, scaled to the job's units; with
    // keepLayers each object goes back to its own layer when the job has it. A block of another version or a
    // damaged one pastes nothing.
    bool DoEditPaste(int keepLayers) override;
    // The clipboard holds a block of ours.
    static bool ClipboardHasVectors();
    // The clipboard's plain text when it is a script for the program (its first line "-- KORVANE LUA SCRIPT"),
    // else empty.
    static QByteArray ClipboardScriptText();
    // Paste has something to take: a block of ours or a script (kept until the clipboard changes).
    static bool ClipboardOffersPaste();
    // Cut: the selection copied, then deleted, as one undo step (324); false when nothing was copied.
    bool CutSelectedVectors();
    // The bytes of a block for the list, and the objects read from one (null for a block that is not ours).
    static QByteArray WriteClipboardBlock(const vcCadObjectList& list, bool inMM);
    static vcCadObjectList* ReadClipboardBlock(const QByteArray& bytes, bool* inMM, QString* error);

    // --- align and centre, booleans, export, images, zoom (KorvaneCadDocAlign.cpp, KorvaneCadDocBooleans.cpp,
    // KorvaneCadDocExchange.cpp) -------------------------------------------------------------------------------
    enum class AlignKind
    {
        Centre,
        Left,
        Right,
        Top,
        Bottom,
        CentreHorizontally,
        CentreVertically
    };
    // The selection's box centre moved onto the material centre in the chosen directions, one undo step (319);
    // nothing for an empty selection.
    void CentreOnMaterial(bool inX, bool inY);
    // Every selected object but the last aligned to the last (the reference), one by one or (asBlock) together
    // by the box of them all; one undo step (319); the reference ends at the selection's tail again.
    void AlignSelection(AlignKind kind, bool asBlock);
    // kind 0 weld, 1 subtract (the others minus the last selected; keepLast keeps that one), 2 intersect,
    // 3 difference (exclusive or); one undo step. Messages 109, 383, 110, 101.
    bool BooleanOnSelection(int kind, bool keepLast);
    bool WeldSelection(vcCadView* view, double tolerance);
    // The selection's contours written as EPS, AI or DXF (tolerance not above 0: 5 x the units tolerance).
    bool ExportSelectionToEps(const QString& path);
    bool ExportSelectionToAi(const QString& path);
    bool ExportSelectionToDxf(const QString& path, double tolerance);
    // The export commands: the save-file dialog of the kind (0 EPS, 1 AI, 2 DXF), the file, message 369 when
    // it could not be written.
    void OnExportSelection(int kind);
    // The file of the kind written; message 369 naming the path when it could not be.
    bool ExportSelection(int kind, const QString& path);
    // The image file as a bitmap on the bitmap layer, at the file's own resolution (300 pixels per inch when it
    // gives none), fitted into the job and centred on the material; one undo step (416); message 415 when the
    // file cannot be read. With select the new bitmap is the selection.
    bool ImportBitmap(const QString& path, bool select);
    // The image import command: the open-file dialog (filter 414), then ImportBitmap.
    void OnImportBitmap();
    // The 2D view zoomed to the selection's box, or to the drawing's without a selection (margin 0.05).
    void ZoomToSelection();

    // --- holding tabs of the selected vectors (KorvaneCadDocTabs.cpp) ----------------------------------------
    // New evenly spread tabs on every selected vector and on the vectors inside selected groups (old tabs go;
    // only closed vectors get new ones); selected text is first converted to curves when the user agrees. False
    // for an empty selection (message 102) or when no vector got tabs.
    bool AddTabsToSelection(double spacing, int minCount, int maxCount, bool tabAtStart);
    // Each path's source vector (by the path's UUID) copies its tabs onto the path as tab spans of the length and
    // thickness; false for an empty group, a length or thickness not above 0, or when some path has no source.
    bool ApplyContourTabs(vdContourGroup* paths, double offset, double length, double thickness, bool tabs3d);
    // A selected vector, or one inside a selected group, holds a tab.
    bool SelectionHasTabs();

private:
    // Construction and destruction of the two material drawables (both in the process-wide 3D list, hidden).
    void CreateMaterialDrawables();
    void DeleteMaterialDrawables();
    // Refreshes the status bar whenever the selection changes (also through the view's tools).
    class SelectionFollower : public vcSelectionMonitor
    {
    public:
        explicit SelectionFollower(KorvaneCadDoc* doc) : m_doc(doc) {}
        void SelectionChanged() override;
        void SelectionCleared() override;

    private:
        KorvaneCadDoc* m_doc;
    };

    void RedrawAllViews();
    // Takes every selected object off the layer of its own id and deletes it; the selection ends empty.
    void DeleteSelectedFromLayers();
    // The new vector (taken; null: false) in place of the selection as one undo step of the text, on the layer
    // (none: the active layer), selected.
    bool ReplaceSelectionWith(vcCadContour* made, vcCadLayer* layer, int undoText);
    void UndoOrRedo(bool undo);
    // The vectors a boolean made (the list emptied) on the layer, stamped with the active sheet, selected.
    void AddMadeVectors(vcCadObjectList& made, vcCadLayer* layer);
    // The 2D view the tools are switched with: the view showing the document, else the first registered view
    // when it is a 2D view.
    vcCadViewFrame* ToolView() const;

    KorvaneDocFrame* m_frame;
    vcCadLayerManager m_layers;
    std::unique_ptr<vcGuideLineManager> m_guides;
    std::unique_ptr<vcSnapGrid> m_snapGrid;
    std::unique_ptr<KorvaneModelManager> m_models;
    KorvaneComponentPanel* m_componentPanel = nullptr;
    std::unique_ptr<KorvaneComponentBridge> m_componentBridge;
    std::unique_ptr<mcDrawableMaterialBlock> m_flatMaterial;
    std::unique_ptr<mcDrawableWrappedMaterialBlock> m_wrappedMaterial;
    vcCadToolManager m_tools;
    vcSelectionList m_selection;
    SelectionFollower m_selectionFollower{this};
    umUndoRedoManager m_undo;
    QString m_undoTexts[4];
    bool m_outlineImageFlag = true;
    bool m_closing = false;
    int m_noteRect[4] = {-1, -1, -1, -1};
    bool m_paneLayoutFlag = true;
    std::vector<vcdDrawDocEventCB*> m_drawCallbacks;
    std::vector<vcCadView*> m_views;
    bool m_modified = false;
    QString m_title;
    QString m_pathName;
};
