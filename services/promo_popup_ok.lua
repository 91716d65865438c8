-- The OK box of the promotional e-mail form, filled with "promo/ads/popuptemplate.json".

function _promo_Scale(value)
  return <scale> * value
end

_promo_PopupFont = { '<popup.font>', _promo_Scale(<popup.size>), <popup.color> }
_promo_ButtonStyle = {
  doNotScale = true,
  font = _promo_ButtonFont,
  flags = kHAlignCenter + kVAlignCenter,
  type = kPush,
  scale = _promo_Scale(1.0),
}

-- A button from the table, captioned with its plain label.
function _promo_Button(button)
  local label = button.label
  button.label = nil
  button.doNotScale = true
  button.typename = 'Button'
  if label then
    button[#button + 1] = SelectLayer(kAllLayers)
    button[#button + 1] = FitToChildren()
    button[#button + 1] = AppendStyle(_promo_ButtonStyle)
    button[#button + 1] = Text{ name = 'label', x = 0, y = 0, w = kMax, h = kMax, label = label }
    button[#button + 1] = PopStyle()
  end
  return function() DoWindow(button) end
end

MakeDialog{
  name = 'popupok',
  Window{
    w = kMax, h = kMax,
    Bitmap{ name = 'yesnobackground', image = '<popup.background>', x = kCenter, y = kCenter },
    Text{
      name = 'popuptext', font = _promo_PopupFont, doNotScale = true,
      label = '#' .. GetAdvertisementOKString('<popuptext>'),
      flags = kHAlignCenter + kVAlignTop,
      x = _promo_Scale(<popup.x>), y = _promo_Scale(<popup.y>),
      w = _promo_Scale(<popup.w>), h = _promo_Scale(<popup.h>),
    },
    _promo_Button{
      name = 'popupok', label = '# ',
      x = _promo_Scale(<popupok.x>), y = _promo_Scale(<popupok.y>),
      graphics = { '<popupok.up>', '<popupok.down>' },
      command = function() PopModal('popupok') end,
    },
  },
}
