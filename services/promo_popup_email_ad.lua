local deleteselected = true
local agree = true
-- The pop-up's own functions exist once its Advertisement window is made.
local function Focus(name) AdvertisementSetFocus(name) end
local function OkBox(message) return AdvertisementPPNOK(message) end

_promo_AdDialog({
  _promo_EmailField{
    background = '<emailtextfield.background>',
    x = _promo_Scale(<emailtextfield.x>), y = _promo_Scale(<emailtextfield.y>),
    label = GetAdvertisementString('<ad_id>', 'email.textfield'), enablewindow = 'enterok',
    clearinitial = deleteselected,
    font = { '<emailtextfield.font>', _promo_Scale(<emailtextfield.size>),
      <emailtextfield.color> },
    h = _promo_Scale(60), buttonw = _promo_Scale(460), buttonh = _promo_Scale(50),
    focus = Focus,
  },
  Button{
    name = 'agreement', type = kToggle,
    x = _promo_Scale(<checkbox.x>), y = _promo_Scale(<checkbox.y>),
    graphics = { '<checkbox.up>', '<checkbox.down>', '<checkbox.over>', '<checkbox.downover>' },
    command = function() agree = not agree end,
  },
  _promo_Button{
    name = 'agreementbutton', x = _promo_Scale(<agreement.x>), y = _promo_Scale(<agreement.y>),
    label = 'email.agreementtext', graphics = { '<agreement.up>', '<agreement.down>' },
    command = function() AdvertisementButton_appstore('<email.agreementlink>') end,
  },
-- {closebox.begin}
  _promo_AdCloseButton(<closebox.x>, <closebox.y>, 'closebox.label', '<closebox.up>',
    '<closebox.down>'),
-- {closebox.end}
-- {close.begin}
  _promo_AdCloseButton(<close.x>, <close.y>, 'close.label', '<close.up>', '<close.down>'),
-- {close.end}
-- {email.begin}
  _promo_Button{
    name = 'enterok', default = true,
    x = _promo_Scale(<submit.x>), y = _promo_Scale(<submit.y>),
    label = 'email.submit.label', graphics = { '<email.submit.up>', '<email.submit.down>' },
    command = _promo_EmailCommand(Focus, OkBox, function(address)
      local campaign = '<email.igaemail_id>' .. (agree and '_y' or '_n')
      ServerSubscribeEmail{ email = address, campaign = campaign }
      _promo_SubmitMetrics('Click_Upsell')
      PopModal('advertisement')
    end),
  },
-- {email.end}
})
SetChecked('agreement', agree)
