-- Grelha de Furos: a grid of circles (holes to drill) on the layer "Furos", its first hole one spacing in from the
-- lower-left corner of the material. The dialog's page (Grelha_de_Furos.html, beside this file) asks for the rows,
-- columns, spacing and diameter, which are remembered for the next run. Cancel, Escape or the close box change
-- nothing.

local MAX_HOLES = 10000

function main(script_path)
   local doc = CadDocument()
   if not doc.Exists then
      MessageBox("Abra ou crie primeiro um trabalho")
      return false
   end
   local inMM = doc.InMM
   local settings = Registry("Grelha de Furos")
   local rows = settings:GetInt("Linhas", 3)
   local columns = settings:GetInt("Colunas", 4)
   local spacing = settings:GetDouble("Espacamento", inMM and 20.0 or 0.75)
   local diameter = settings:GetDouble("Diametro", inMM and 6.0 or 0.25)

   local dialog = HTML_Dialog(script_path .. "/Grelha_de_Furos.html", 440, 360, "Grelha de Furos")
   dialog:AddLabelField("Unidades", inMM and "mm" or "polegadas")
   dialog:AddLabelField("UnidadesDiametro", inMM and "mm" or "polegadas")
   dialog:AddIntegerField("Linhas", rows)
   dialog:AddIntegerField("Colunas", columns)
   dialog:AddDoubleField("Espacamento", spacing)
   dialog:AddDoubleField("Diametro", diameter)
   if not dialog:ShowDialog() then
      return true
   end
   rows = dialog:GetIntegerField("Linhas")
   columns = dialog:GetIntegerField("Colunas")
   spacing = dialog:GetDoubleField("Espacamento")
   diameter = dialog:GetDoubleField("Diametro")
   if rows < 1 or columns < 1 or rows * columns > MAX_HOLES then
      MessageBox("O número de linhas e de colunas tem de ser pelo menos 1 (no máximo " .. MAX_HOLES .. " furos)")
      return false
   end
   if spacing <= 0 or diameter <= 0 or diameter >= spacing then
      MessageBox("O espaçamento e o diâmetro têm de ser positivos, e o diâmetro menor do que o espaçamento")
      return false
   end
   settings:SetInt("Linhas", rows)
   settings:SetInt("Colunas", columns)
   settings:SetDouble("Espacamento", spacing)
   settings:SetDouble("Diametro", diameter)

   local box = MaterialBlock().MaterialBox
   local tolerance = inMM and 0.001 or 0.00004
   local layer = doc.LayerManager:GetLayerWithName("Furos")
   local selection = doc.Selection
   selection:Clear()
   for row = 1, rows do
      for column = 1, columns do
         local x = box.MinX + column * spacing
         local y = box.MinY + row * spacing
         local circle = CreateCircle(x, y, diameter / 2, tolerance, 0)
         local object = circle and CreateCadContour(circle)
         if object == nil or not layer:AddObject(object, true) then
            MessageBox("Não foi possível criar os furos")
            return false
         end
         selection:Add(object, true, false)
      end
   end
   doc:Refresh2DView()
   return true
end
