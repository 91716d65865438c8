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
_promo_ButtonStyle = { doNotScale = true, font = _promo_ButtonFont,
  flags = kHAlignCenter + kVAlignCenter, type = kPush, scale = _promo_Scale(1.0) }

_promo_Button = _promo_ButtonMaker(function(key)
  return '#' .. GetAdvertisementString('<ad_id>', key)
end)

-- The ad's text of the name at its scaled place.
function _promo_AdText(name, font, x, y, w, h)
  return _promo_Text(name, font, GetAdvertisementString('<ad_id>', name), _promo_Scale(x),
    _promo_Scale(y), _promo_Scale(w), _promo_Scale(h))
end

-- A close button at its scaled place: the refusal is recorded and the pop-up closes.
function _promo_AdCloseButton(x, y, label, up, down)
  return _promo_CloseButton(_promo_Scale(x), _promo_Scale(y), label, up, down, function()
    _promo_SubmitMetrics('Cancel_Upsell')
    PopModal('advertisement')
  end)
end

-- The ad's dialog: its background holding the Advertisement window with the two texts and the
-- children; the windows of outside, when given, lie beside the background.
function _promo_AdDialog(children, outside)
  local content = {
    w = kMax, h = kMax,
    _promo_AdText('headline', _promo_HeadlineFont, <headline.x>, <headline.y>, <headline.w>,
      <headline.h>),
    _promo_AdText('subline', _promo_SublineFont, <subline.x>, <subline.y>, <subline.w>,
      <subline.h>),
  }
  for _, child in ipairs(children) do
    content[#content + 1] = child
  end
  local dialog = {
    name = 'advertisement', w = kMax, h = kMax,
    Bitmap{
      name = 'bkgnd', image = '<bkgnd>', x = kCenter, y = kCenter, scale = _promo_Scale(1.0),
      Advertisement(content),
    },
  }
  for _, window in ipairs(outside or {}) do
    dialog[#dialog + 1] = window
  end
  MakeDialog(dialog)
end

