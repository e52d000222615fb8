#pragma once
// What the undo states of component models need of the document's model manager (the application implements
// it and installs it; tests install recording fakes): the working height model, and rebuilding the composite
// model after a change.

class cmMeshModel;

class umComponentModelManager
{
public:
    virtual ~umComponentModelManager();
    // The working model, or null.
    virtual cmMeshModel* GetWorkingModel() = 0;
    // Rebuilds the composite model from the component tree (and the views with it).
    virtual void UpdateCompositeModel(bool rebuild, bool redraw) = 0;
};

// The installed manager, or null (no document). The caller keeps ownership; null removes it.
void umSetComponentModelManager(umComponentModelManager* manager);
umComponentModelManager* umGetComponentModelManager();
