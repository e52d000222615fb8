-- Moldura: a rectangular frame 5 mm (0.2 in) outside the bounding box of the selected vectors, on the layer
-- "Moldura" (made when the job has none), left as the only selection.

function main(script_path)
   local doc = CadDocument()
   local selection = doc.Selection
   if selection == nil or selection.IsEmpty then
      MessageBox("Seleccione primeiro os vectores a emoldurar")
      return false
   end
   local box = selection:GetBoundingBox()
   local gap = 0.2
   if doc.InMM then
      gap = 5.0
   end
   local left, bottom = box.MinX - gap, box.MinY - gap
   local right, top = box.MaxX + gap, box.MaxY + gap

   local frame = Contour(0)
   frame:AppendPoint(left, bottom)
   frame:LineTo(right, bottom)
   frame:LineTo(right, top)
   frame:LineTo(left, top)
   frame:LineTo(left, bottom)

   local object = CreateCadContour(frame)
   local layer = doc.LayerManager:GetLayerWithName("Moldura")
   if object == nil or layer == nil or not layer:AddObject(object, true) then
      MessageBox("Não foi possível criar a moldura")
      return false
   end
   selection:Clear()
   selection:Add(object, true, false)
   doc:Refresh2DView()
   return true
end
