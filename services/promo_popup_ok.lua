-- The OK box of the promotional e-mail form, filled with "promo/ads/popuptemplate.json".

function _promo_Scale(value)
  return <scale> * value
end

_promo_PopupFont = { '<popup.font>', _promo_Scale(<popup.size>), <popup.color> }
_promo_ButtonStyle = { doNotScale = true, font = _promo_ButtonFont,
  flags = kHAlignCenter + kVAlignCenter, type = kPush, scale = _promo_Scale(1.0) }
_promo_Button = _promo_ButtonMaker(function(label) return label end)

MakeDialog{
  name = 'popupok',
  Window{
    w = kMax, h = kMax,
    Bitmap{ name = 'yesnobackground', image = '<popup.background>', x = kCenter, y = kCenter },
    _promo_Text('popuptext', _promo_PopupFont, GetAdvertisementOKString('<popuptext>'),
      _promo_Scale(<popup.x>), _promo_Scale(<popup.y>), _promo_Scale(<popup.w>),
      _promo_Scale(<popup.h>)),
    _promo_Button{
      name = 'popupok', label = '# ', x = _promo_Scale(<popupok.x>), y = _promo_Scale(<popupok.y>),
      graphics = { '<popupok.up>', '<popupok.down>' },
      command = function() PopModal('popupok') end,
    },
  },
}
