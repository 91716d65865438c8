-- The OK box of the e-mail sign-up, filled with "assets/enteremail/enteremailpopuptemplate.json".

_promo_PopupFont = { '<popup.font>', Unit(<popup.size>), <popup.color> }
_promo_ButtonStyle = { doNotScale = true, font = _promo_ButtonFont,
  flags = kHAlignCenter + kVAlignCenter, type = kPush, scale = 1.0 }
_promo_Button = _promo_ButtonMaker(function(label) return label end)

MakeDialog{
  name = 'popupok',
  Window{
    w = kMax, h = kMax,
    Bitmap{
      name = 'yesnobackground', image = '<bkgnd.image>', scale = 1.0,
      x = Unit(<bkgnd.x>), y = Unit(<bkgnd.y>),
    },
    _promo_Text('popuptext', _promo_PopupFont, GetEnterEmailOKString('<popuptext>'),
      Unit(<popup.x>), Unit(<popup.y>), Unit(<popup.w>), Unit(<popup.h>)),
    _promo_Button{
      name = 'popupok', label = '# ', x = Unit(<popupok.x>), y = Unit(<popupok.y>),
      graphics = { '<popupok.up>', '<popupok.down>' },
      command = function() PopModal('popupok') end,
    },
  },
}
