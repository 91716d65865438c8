-- The OK box of the e-mail sign-up, filled with "assets/enteremail/enteremailpopuptemplate.json".

_promo_PopupFont = { '<popup.font>', Unit(<popup.size>), <popup.color> }
_promo_ButtonStyle = {
  doNotScale = true,
  font = _promo_ButtonFont,
  flags = kHAlignCenter + kVAlignCenter,
  type = kPush,
  scale = 1.0,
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
    Bitmap{
      name = 'yesnobackground', image = '<bkgnd.image>', scale = 1.0,
      x = Unit(<bkgnd.x>), y = Unit(<bkgnd.y>),
    },
    Text{
      name = 'popuptext', font = _promo_PopupFont, doNotScale = true,
      label = '#' .. GetEnterEmailOKString('<popuptext>'),
      flags = kHAlignCenter + kVAlignTop,
      x = Unit(<popup.x>), y = Unit(<popup.y>), w = Unit(<popup.w>), h = Unit(<popup.h>),
    },
    _promo_Button{
      name = 'popupok', label = '# ', x = Unit(<popupok.x>), y = Unit(<popupok.y>),
      graphics = { '<popupok.up>', '<popupok.down>' },
      command = function() PopModal('popupok') end,
    },
  },
}
