-- The helpers of the promotional pop-ups, filled with the ad's and its layout's values before
-- the pop-up runs. Positions and sizes are design units times the layout's scale.

function _promo_Scale(value)
  return <scale> * value
end

function _promo_SubmitMetrics(name)
  StartMetric(name)
  SetMetricStr('<type>')
  SetMetricStr('<subtype>')
  SetMetricStr('<category>')
  SetMetricStr('<campaign>')
  SetMetricStr('<level>')
  EndMetric(name)
end

_promo_HeadlineFont = { '<headline.font>', _promo_Scale(<headline.size>), <headline.color> }
_promo_SublineFont = { '<subline.font>', _promo_Scale(<subline.size>), <subline.color> }
_promo_ButtonFont = { '<button.font>', _promo_Scale(<button.size>), <button.color> }
_promo_ButtonStyle = {
  doNotScale = true,
  font = _promo_ButtonFont,
  flags = kHAlignCenter + kVAlignCenter,
  type = kPush,
  scale = _promo_Scale(1.0),
}

-- A button from the table; its label key, when it has one, gives it a caption filling it.
function _promo_Button(button)
  local key = button.label
  button.label = nil
  button.doNotScale = true
  button.typename = 'Button'
  if key then
    button[#button + 1] = SelectLayer(kAllLayers)
    button[#button + 1] = FitToChildren()
    button[#button + 1] = AppendStyle(_promo_ButtonStyle)
    button[#button + 1] = Text{ name = 'label', x = 0, y = 0, w = kMax, h = kMax,
      label = '#' .. GetAdvertisementString('<ad_id>', key) }
    button[#button + 1] = PopStyle()
  end
  return function() DoWindow(button) end
end

