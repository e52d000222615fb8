-- Marcar Centros: a small circle (radius 1 mm or 0.04 in) at the centre of the bounding box of every selected
-- vector, all of them on the layer "Centros".

function main(script_path)
   local doc = CadDocument()
   local contours = CreateCopyOfSelectedContours(false, false, 0)
   if contours == nil then
      MessageBox("Seleccione primeiro os vectores cujos centros quer marcar")
      return false
   end
   local radius, tolerance = 0.04, 0.00004
   if doc.InMM then
      radius, tolerance = 1.0, 0.001
   end
   local layer = doc.LayerManager:GetLayerWithName("Centros")
   local pos = contours:GetHeadPosition()
   local marked = 0
   while pos ~= nil do
      local contour
      contour, pos = contours:GetNext(pos)
      local centre = contour.BoundingBox2D.Centre
      local circle = CreateCircle(centre.x, centre.y, radius, tolerance, 0)
      local object = circle and CreateCadContour(circle)
      if object ~= nil and layer:AddObject(object, true) then
         marked = marked + 1
      end
   end
   doc:Refresh2DView()
   return marked > 0
end
